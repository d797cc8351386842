// The work of one SearchJob.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tvxen600/api/servercore.h"
#include "tvxen600/index/openindexes.h"
#include "tvxen600/search/requestmatcher.h"
#include "tvxen600/support/jobcontrol.h"

namespace tvxengine {
class JobStatusHandler;
class SearchResults;
}  // namespace tvxengine

namespace tvxengine::detail {

// An index made for one search (of a folder that has none); `keep` holds it until released.
struct FolderIndex {
    std::string path;  // empty when it could not be made
    std::shared_ptr<void> keep;
    std::vector<std::string> notes;  // files of the folder that could not be read
};

// The job's settings, copied when it starts.
struct SearchRequest {
    std::string request;
    std::string indexesToSearch;
    bool stemming = false;
    bool phonic = false;
    int fuzziness = 0;
    bool naturalLanguage = false;
    bool synonyms = false;  // synonym searching, of the kinds below or the default ones
    bool userSynonyms = false;
    bool wordNetSynonyms = false;
    bool wordNetRelated = false;
    bool regularExpression = false;
    int maxFiles = 0;
    int autoStopLimit = 0;
    int timeoutSeconds = 0;
    int maxIndexWords = 0;  // the most index words the request may stand for; 0: the default
    std::string outputListName;
    int searchFlags = 0;
    std::string dirToSearch;
    std::string includeFilters;
    std::string excludeFilters;
    // Makes the index of `dirToSearch` (folder, include, exclude); `why` on failure.
    std::function<FolderIndex(const std::string&, const std::string&, const std::string&,
                              std::string&)>
        indexFolder;
    JobStatusHandler* handler = nullptr;
    // Hit positions may be read when a caller asks for them rather than during the search
    // (when no handler is told of each document's hits and nobody reads the counts meanwhile).
    bool hitsWhenAsked = false;
};

// What a search keeps to read its documents' hits after it ended: the databases it searched
// (taken out of the pool until the last of its results goes) and its matcher. Shared by the
// items of one search; reads one at a time.
struct HitReader {
    std::vector<IndexLease> leases;
    Xapian::Database db;  // the leases' databases together
    std::unique_ptr<RequestMatcher> matcher;
    std::mutex mutex;
};

class SearchRun {
public:
    SearchRun(std::shared_ptr<ServerCore> core, SearchRequest request);

    void Run();
    JobControl& Control() { return control_; }
    std::shared_ptr<SearchResults> Results() const;

    std::atomic<long long> fileCount{0};
    // Hits in the documents found so far; all of them once the search ended.
    long long HitCount() const;

private:
    void Finish(std::shared_ptr<SearchResults> results);

    std::shared_ptr<ServerCore> core_;
    SearchRequest request_;
    mutable std::mutex resultsMutex_;
    std::shared_ptr<SearchResults> results_;
    std::atomic<long long> hitCount_{0};
    std::atomic<bool> hitsLeft_{false};  // the results' hits are read when asked for
    JobControl control_;                 // last: joins a running thread before the rest goes
};

}  // namespace tvxengine::detail
