// The work of one IndexJob: the actions on a Xapian database, the counters and callbacks.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include <xapian.h>

#include "tvxen600/api/servercore.h"
#include "tvxen600/documents/parseddocument.h"
#include "tvxen600/index/docrecord.h"
#include "tvxen600/index/documentfeeder.h"
#include "tvxen600/index/indexsettings.h"
#include "tvxen600/support/jobcontrol.h"

namespace tvxengine {
class IndexDataSource;
class JobStatusHandler;
}  // namespace tvxengine

namespace tvxengine::detail {

// The job's settings, copied when it starts.
struct IndexRequest {
    std::string indexPath;
    bool create = false;
    bool add = false;
    bool removeDeleted = false;
    bool compress = false;
    bool verify = false;
    bool merge = false;
    std::string indexesToMerge;
    std::string toAddDir;
    std::string includeFilters;
    std::string excludeFilters;
    std::string storedFields;
    bool createRelativePaths = false;
    IndexDataSource* dataSource = nullptr;
    JobStatusHandler* handler = nullptr;
};

// Builds the Xapian document of a parsed document. Body words take positions from 1; each
// field's words follow after a gap, both plain and under the field's prefix ("X" + upper-case
// name + ":"), except that a name beginning with "*" gets no prefixed words. The title is
// searchable under the "title" prefix. Fields matching `storedPatterns` are kept in `record`.
Xapian::Document buildDocument(const ParsedDocument& doc, DocRecord& record,
                               const EngineSettings& settings,
                               const std::vector<std::string>& storedPatterns);
// The same with the word breaker of `settings` made once by the caller.
Xapian::Document buildDocument(const ParsedDocument& doc, DocRecord& record,
                               const EngineSettings& settings,
                               const std::vector<std::string>& storedPatterns,
                               const WordBreaker& breaker);

// Block size of the indexes this engine creates or compresses. With 32 KB blocks instead of
// Xapian's 8 KB the position table of an index of some 100 MB has one level less, so looking
// up a found document's hit positions reads one block instead of two.
constexpr unsigned kIndexBlockSize = 32768;

// The instants of a compress after which a test may cut it short, as a kill would: the
// compacted copy is written; the index is moved aside; the copy has taken its place.
enum class CompressStep { kCopied, kMovedAside, kReplaced };

// Test seam: `observer` is called at each of those instants of every compress in the process
// (none when empty). An exception it throws leaves the folders as they are at that instant.
void observeCompressSteps(std::function<void(CompressStep)> observer);

class IndexLock;

class IndexRun {
public:
    IndexRun(std::shared_ptr<ServerCore> core, IndexRequest request);

    // The whole job; errors go to Control().
    void Run();
    JobControl& Control() { return control_; }

    std::atomic<int> percentDone{0};
    std::atomic<long long> bytesToIndex{0};
    std::atomic<long long> bytesIndexed{0};
    std::atomic<long long> docsInIndex{0};
    std::atomic<long long> wordsInIndex{0};
    std::atomic<int> statusCode{0};
    void CurrentFile(std::string& name, std::string& location, std::string& type) const;

private:
    // Candidates of the add action.
    struct FileEntry {
        std::string path;
        long long size;
        long long modified;
    };

    void Step(int step);
    // Adds `text` to the job's errors and writes it to the engine's debug log.
    void Report(const std::string& text);
    int CheckAbort();  // 0, -1 or -2
    void SetCurrent(const std::string& path, const std::string& type);
    void UpdateCounts();
    std::string StoredName(const std::string& path) const;
    std::string ResolveName(const DocRecord& record, const std::string& indexPath) const;

    void CreateEmpty();
    void Merge();
    void RemoveDeleted();
    int AddFiles();  // returns the stop level reached
    int AddFromSource();
    // Reads, parses and builds one file of the add action; safe on the feeder's thread.
    PreparedFile PrepareFile(const FileEntry& file) const;
    // Completes `record` and builds the document; safe on the feeder's thread.
    Xapian::Document BuildOne(const std::string& name, const ParsedDocument& doc,
                              DocRecord& record) const;
    // Replaces the documents of the record's name, or with `alongside` adds one more of it.
    void StoreOne(const DocRecord& record, Xapian::Document& document, bool alongside = false);
    void IndexOne(const std::string& name, ParsedDocument& doc, DocRecord& record, bool alongside);
    // Compacts the index into a new copy and swaps it in; `lock` is the job's write lock, which
    // comes to cover the copy too.
    void Compress(IndexLock& lock);
    void Verify(const std::string& folder);

    std::shared_ptr<ServerCore> core_;
    IndexRequest request_;
    std::shared_ptr<const EngineSettings> settings_;
    std::vector<std::string> storedPatterns_;
    IndexReadingSettings reading_;          // kept in the index, or of settings_ for a new one
    std::unique_ptr<WordBreaker> breaker_;  // of reading_
    Xapian::WritableDatabase db_;
    Xapian::docid lastDocId_ = 0;
    // The names a data source gave in this job: a name given again (rows of a table whose
    // first column repeats) adds a document beside the first instead of replacing it.
    std::unordered_set<std::string> sourceNames_;
    long long lastWordCount_ = 0;
    mutable std::mutex currentMutex_;
    std::string currentName_;
    std::string currentLocation_;
    std::string currentType_;
    JobControl control_;  // last: joins a running thread before the rest goes
};

}  // namespace tvxengine::detail
