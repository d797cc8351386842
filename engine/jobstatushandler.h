// What a job tells the program while it runs: the job's StatusHandler.
#pragma once

#include <string>

namespace tvxengine {

// Callbacks of an IndexJob or SearchJob. Every method does nothing by default, so a handler
// overrides only what it shows. Execute calls them on the caller's thread; ExecuteInThread on
// the job's thread.
class JobStatusHandler {
public:
    virtual ~JobStatusHandler() = default;

    // Indexing: a document is being indexed (`percent` of it done; 100 when finished).
    virtual void ReceiveFileInfo(const std::string& file, int percent) {
        (void)file;
        (void)percent;
    }
    // Indexing: the whole job's progress in percent.
    virtual void ReceiveProgress(int percent) { (void)percent; }
    // Indexing: a new step began (IndexJob::Step).
    virtual void ReceiveStep(int step) { (void)step; }
    // Asked between documents: 0 goes on, -1 stops keeping the work done, -2 stops at once
    // and leaves the index as it was before the job.
    virtual int CheckForAbort() { return 0; }

    // Searching: an index is being searched.
    virtual void ReceiveSearching(const std::string& what) { (void)what; }
    // Searching: a document was found, with its number of hits.
    virtual void ReceiveFound(const std::string& what, int hitCount) {
        (void)what;
        (void)hitCount;
    }
    // Searching: the found document's details (SearchResults::DocDetails form).
    virtual void ReceiveFoundWithDetail(const std::string& detail) { (void)detail; }
    // Searching: the next found document's hit positions, blank-separated; sent before
    // ReceiveFound.
    virtual void ReceiveHits(const std::string& hits) { (void)hits; }
    // Searching: the next found document's hit count by word ("word:count", blank-separated);
    // sent before ReceiveFound.
    virtual void ReceiveHitCountByWord(const std::string& counts) { (void)counts; }
};

}  // namespace tvxengine
