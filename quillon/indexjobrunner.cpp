/*
 * Runs one engine job at a time and turns its state into progress for a window. Start takes the
 * job over, pairs it with a guard and sets its thread going. A stop request only marks the guard;
 * Poll carries it to the job, so polling has to go on until it reports done. That last poll also
 * collects the errors and releases the job, which lets Start accept another.
 */
#include "quillon/indexjobrunner.h"

#include <utility>

namespace quillon {

std::string IndexStatusText(int statusCode, const std::string& fileName,
                            const std::string& fileLocation, const std::string& fileType) {
    const std::string file = fileName + " in " + fileLocation + " (" + fileType + ")";
    switch (statusCode) {
        case tvxengine::kStepOpening:
            return "Opening index";
        case tvxengine::kStepCreating:
            return "Creating index";
        case tvxengine::kStepChecking:
            return "Checking files";
        case tvxengine::kStepIndexingFile:
            return file;
        case tvxengine::kStepStoringWords:
            return file + " (storing words)";
        case tvxengine::kStepMergingWords:
            return "Merging words into index";
        case tvxengine::kStepCompressing:
            return "Compressing index";
        case tvxengine::kStepDone:
            return "Indexing Complete";
        case tvxengine::kStepVerifying:
            return "Verifying Index";
        case tvxengine::kStepMergingIndexes:
            return "Merging indexes";
        default:
            return {};
    }
}

void IndexJobRunner::Start(std::unique_ptr<tvxengine::IndexJob> job) {
    // The job is taken by value, so one that comes while another runs is destroyed here without
    // having started.
    if (busy_ || !job)
        return;
    job_ = std::move(job);
    // ReplacesIndex is asked before the thread starts, while the job has not yet touched the index
    // folder.
    guard_ = std::make_unique<samplekit::IndexRunGuard>(
        samplekit::IndexRunGuard::ReplacesIndex(job_->IndexPath(), job_->ActionCreate()));
    busy_ = true;
    job_->ExecuteInThread();
}

IndexProgress IndexJobRunner::Poll(int milliseconds) {
    IndexProgress progress;
    // Also the answer to a poll after the end: done, but with 0 percent and no status. The outcome
    // is given once, by the poll that saw the job finish.
    if (!job_) {
        progress.done = true;
        return progress;
    }
    const bool done = job_->IsThreadDone(milliseconds);
    progress.kbytesToIndex = job_->KBytesToIndex();
    progress.kbytesIndexed = job_->KBytesIndexed();
    progress.docsIndexed = job_->DocsIndexed();
    progress.wordsInIndex = job_->WordsInIndex();
    if (!done) {
        progress.percentDone = job_->PercentDone();
        progress.status = IndexStatusText(job_->StatusCode(), job_->CurrentFileName(),
                                          job_->CurrentFileLocation(), job_->CurrentFileType());
        const int answer = guard_->Answer();
        // -2 or less aborts at once, -1 aborts the gentler way, and 0 or more lets the job run on.
        if (answer <= -2)
            job_->AbortThreadImmediate();
        else if (answer < 0)
            job_->AbortThread();
        return progress;
    }
    progress.done = true;
    progress.percentDone = 100;
    progress.status = guard_->HaltedText();
    if (progress.status.empty())
        progress.status = "Indexing Complete";
    // Read before the job is released below. Errors "x" and "y" after a normal end give "Indexing
    // Complete x y".
    const tvxengine::StringList errors = job_->Errors();
    for (int i = 0; i < errors.Count(); ++i)
        progress.status += " " + errors.Item(i);
    job_.reset();
    busy_ = false;
    return progress;
}

}  // namespace quillon
