#include "morwen/morwentext.h"

#include "samplekit/demotext.h"

namespace morwen {

using samplekit::SignPadded;

std::string FoundEntryText(const std::string& document, const std::string& hits) {
    return document + " [" + hits + "]";
}

FoundEntry SplitFoundEntry(const std::string& entry) {
    const size_t open = entry.rfind(" [");
    if (open == std::string::npos)
        return {entry, {}};
    FoundEntry split;
    split.document = entry.substr(0, open);
    split.hits = entry.substr(open + 2);
    if (!split.hits.empty() && split.hits.back() == ']')
        split.hits.pop_back();
    return split;
}

std::string FoundDetailText(const std::string& detail, const std::string& hitCountsByWord) {
    return detail + "\r\nHit Counts by Word: " + hitCountsByWord + "\r\nHit Byte Offsets: \r\n\r\n";
}

std::string FoundDetailFullText() {
    return "(The details of further documents are left out: the box holds " +
           std::to_string(kMaxFoundDetailBytes / (1024 * 1024)) + " MB.)\r\n";
}

std::string FoundListFullText() {
    return "(Further documents are left out: the list holds " + std::to_string(kMaxFoundEntries) +
           ".)";
}

std::string FoundStatusText(const std::string& document, const std::string& hits) {
    return "Found: " + document + " hits = " + hits;
}

std::string SearchingStatusText(const std::string& what) {
    return "Searching " + what;
}

std::string EngineVersionLine(int major, int minor, int build) {
    return SignPadded(major) + "." + SignPadded(minor) + " (Build " + SignPadded(build) + ")";
}

std::string InitOutcomeText(bool initialized, const std::string& message) {
    return (initialized ? "OK: " : "Failed: ") + message;
}

std::string WordListLine(const std::string& word, long long documents) {
    return word + SignPadded(documents) + "\r\n";
}

std::string SearchOutcomeText(const std::string& joinedErrors, long long files, long long hits) {
    if (!joinedErrors.empty())
        return joinedErrors;
    return "Search complete.  " + SignPadded(files) + " files with " + SignPadded(hits) + " hits";
}

}  // namespace morwen
