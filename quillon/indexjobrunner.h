// IndexJobRunner: one index job of the index or merge dialog, run on the engine's thread and
// polled from the window's timer, with the two ways of stopping it. A job that makes its index
// anew where an index lies cannot keep half its work: either stop leaves the index as it was
// (samplekit::IndexRunGuard).
#pragma once

#include <memory>
#include <string>

#include "engine/indexjob.h"
#include "samplekit/indexrunguard.h"

namespace quillon {

// What a poll of the running job shows.
struct IndexProgress {
    bool done = false;
    int percentDone = 0;  // 100 once done
    long long kbytesToIndex = 0;
    long long kbytesIndexed = 0;
    long long docsIndexed = 0;
    long long wordsInIndex = 0;
    // While running: the current step (IndexStatusText); once done: the outcome, each of the
    // job's errors after a space.
    std::string status;
};

// The text of a job's step: 1 "Opening index" ... 10 "Merging indexes"; 4 names the file
// ("a.txt in /docs (Text)") and 5 adds " (storing words)"; any other code gives "".
std::string IndexStatusText(int statusCode, const std::string& fileName,
                            const std::string& fileLocation, const std::string& fileType);

class IndexJobRunner {
public:
    // Starts `job` on its own thread. Ignored while a job runs.
    void Start(std::unique_ptr<tvxengine::IndexJob> job);
    // Stop keeping the work done so far; stop leaving the index as it was. The request is
    // passed on at every poll until the job ends; the immediate one wins.
    void RequestStop() {
        if (busy_)
            guard_->RequestStop();
    }
    void RequestStopImmediately() {
        if (busy_)
            guard_->RequestStopImmediately();
    }
    bool Busy() const { return busy_; }

    // Waits up to `milliseconds` for the job, then says where it is. After the end the job is
    // released and Busy() is false.
    IndexProgress Poll(int milliseconds);

private:
    std::unique_ptr<tvxengine::IndexJob> job_;
    std::unique_ptr<samplekit::IndexRunGuard> guard_;
    bool busy_ = false;
};

}  // namespace quillon
