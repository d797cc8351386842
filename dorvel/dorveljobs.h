// The engine calls of dorvel: its start, the index job fed by a FolderDataSource, the search
// and the RTF of a found file with its hits marked.
#pragma once

#include <memory>
#include <string>

namespace samplekit {
struct SampleFolders;
}

namespace tvxengine {
class JobStatusHandler;
class SearchResults;
class Server;
class StringList;
}  // namespace tvxengine

namespace dorvel {

class FolderDataSource;

// The header of every RTF view: the font table and the colour table whose colour 3 (dark red)
// marks the hits.
inline constexpr const char* kRtfHeader =
    "\\deff0{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}}"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red192\\green0\\blue0;}";

// Written around each hit: bold in colour 3 of the header.
inline constexpr const char* kBeforeHit = "{\\cf3 \\b ";
inline constexpr const char* kAfterHit = "}";

// The most bytes of RTF shown for one found file; a longer one is cut.
inline constexpr int kMaxRtfViewBytes = 16 * 1024 * 1024;

// Starts the engine: the program's folder as its home, the user's data folder as its private
// folder, the debug log's name; then Initialize (its result is not used).
void StartEngine(tvxengine::Server& engine, const samplekit::SampleFolders& folders);

// Creates the index `indexPath` anew from the documents of `source` (already listed and
// rewound), keeping the custom fields' values. True when the job ran without errors; the
// job's errors go to `errors` when it is not null.
bool RunIndexJob(tvxengine::Server& engine, FolderDataSource& source, const std::string& indexPath,
                 tvxengine::JobStatusHandler* statusHandler,
                 tvxengine::StringList* errors = nullptr);

// Searches the one index `indexPath` for `request`, at most 100 files, results in memory.
std::shared_ptr<tvxengine::SearchResults> RunSearch(tvxengine::Server& engine,
                                                    const std::string& indexPath,
                                                    const std::string& request);

// The RTF of found item `index` of `results` (which is left with it selected): the file with its
// custom fields, the hits marked, under kRtfHeader; at most `maxBytes`. False with the
// converter's reasons in `rtf` when the file cannot be converted or there is no such item.
bool FoundFileRtf(tvxengine::SearchResults& results, int index, std::string& rtf,
                  int maxBytes = kMaxRtfViewBytes);

}  // namespace dorvel
