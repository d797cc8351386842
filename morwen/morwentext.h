// The texts morwen's dialogs show: found-list entries and their split, the detail block, the
// version line, the word list and the outcome lines of initialising and searching.
#pragma once

#include <cstddef>
#include <string>

namespace morwen {

// A found-list entry: the document name, " [", the hits text, "]".
//   ("/docs/a.txt", "3 7 12") => "/docs/a.txt [3 7 12]"
std::string FoundEntryText(const std::string& document, const std::string& hits);

struct FoundEntry {
    std::string document;
    std::string hits;
};

// An entry split back at its LAST " [", so that a document name holding " [" stays whole: the
// name is the text before it, the hits the text after it up to a closing "]" that ends the
// entry (the rest of the entry when it does not end with "]"). An entry without " [" is all
// name and no hits.
//   "/docs/x [draft].txt [4 5]" => "/docs/x [draft].txt", "4 5"
FoundEntry SplitFoundEntry(const std::string& entry);

// The block a found document adds to the detail box: its details, CR LF, "Hit Counts by Word: "
// and the counts, CR LF, "Hit Byte Offsets: " (the callback carries no offsets), CR LF, CR LF.
std::string FoundDetailText(const std::string& detail, const std::string& hitCountsByWord);

// What the search dialog shows of one search at most: found-list entries, and bytes of found
// documents' details (a search without a file limit over a large index finds millions).
inline constexpr int kMaxFoundEntries = 100000;
inline constexpr size_t kMaxFoundDetailBytes = 4 * 1024 * 1024;

// The line that ends the detail box once the next block would pass kMaxFoundDetailBytes, and
// the list's last entry once kMaxFoundEntries are listed; neither names a document.
std::string FoundDetailFullText();
std::string FoundListFullText();

// "Found: <document> hits = <hits>", the search status while documents arrive.
std::string FoundStatusText(const std::string& document, const std::string& hits);

// "Searching <what>".
std::string SearchingStatusText(const std::string& what);

// The engine's version with sign-padded numbers: (6, 0, 12) => " 6. 0 (Build  12)".
std::string EngineVersionLine(int major, int minor, int build);

// The initialise dialog's status: "OK: " when the engine is now initialised, else "Failed: ",
// then the engine's message.
std::string InitOutcomeText(bool initialized, const std::string& message);

// One line of the word list: the word, its document count sign-padded, CR LF:
//   ("fox", 3) => "fox 3\r\n"
std::string WordListLine(const std::string& word, long long documents);

// The search status once a search ended: its error messages (already joined with ", ") when
// there are any, else "Search complete.  " with the sign-padded counts:
//   ("", 2, 5) => "Search complete.   2 files with  5 hits"
std::string SearchOutcomeText(const std::string& joinedErrors, long long files, long long hits);

}  // namespace morwen
