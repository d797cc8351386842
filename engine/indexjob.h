// Builds, updates, compresses, verifies and merges an index.
#pragma once

#include <memory>
#include <string>

#include "engine/stringlist.h"

namespace tvxengine {

namespace detail {
class ServerCore;
class IndexRun;
}  // namespace detail

class IndexDataSource;
class JobStatusHandler;

// Steps reported through JobStatusHandler::ReceiveStep and IndexJob::StatusCode.
enum IndexStep {
    kStepOpening = 1,
    kStepCreating = 2,
    kStepChecking = 3,
    kStepIndexingFile = 4,
    kStepStoringWords = 5,
    kStepMergingWords = 6,
    kStepCompressing = 7,
    kStepDone = 8,
    kStepVerifying = 9,
    kStepMergingIndexes = 10,
};

// One index job. Set the actions and settings, then Execute or ExecuteInThread once. The
// actions run in this order: create, merge, remove deleted, add, compress, verify. A stop with
// CheckForAbort -1 (or AbortThread) keeps the documents indexed so far; -2 (or
// AbortThreadImmediate) leaves the index exactly as it was before the job. A compress builds
// the compacted copy beside the folder ("<folder>.compact-tmp") and swaps it in; cut short at
// any instant, it leaves the old or the new index, which the next search, verify or job finds
// (a job that writes moves it back into place first). Verify only reads the index. A job with
// any other action holds the index's write lock (the file "tvxen600.lock" in the index folder)
// from its start to its end, so that two never change one index at once: the second fails at
// once with "Index PATH: DatabaseLockError: Unable to get write lock on PATH: already locked",
// the error Xapian gives a second writer, and changes nothing.
class IndexJob {
public:
    explicit IndexJob(std::shared_ptr<detail::ServerCore> core);
    ~IndexJob();  // waits for a job thread still running
    IndexJob(const IndexJob&) = delete;
    IndexJob& operator=(const IndexJob&) = delete;

    // The index folder (one Xapian database).
    const std::string& IndexPath() const { return indexPath_; }
    void SetIndexPath(const std::string& v) { indexPath_ = v; }
    // Starts from an empty index.
    bool ActionCreate() const { return actionCreate_; }
    void SetActionCreate(bool v) { actionCreate_ = v; }
    // Adds new files and changed ones (by size and modification time) from ToAddDir or the
    // data source; unchanged files are skipped.
    bool ActionAdd() const { return actionAdd_; }
    void SetActionAdd(bool v) { actionAdd_ = v; }
    // Removes documents whose file no longer exists.
    bool ActionRemoveDeleted() const { return actionRemoveDeleted_; }
    void SetActionRemoveDeleted(bool v) { actionRemoveDeleted_ = v; }
    // Rewrites the index compactly.
    bool ActionCompress() const { return actionCompress_; }
    void SetActionCompress(bool v) { actionCompress_ = v; }
    // Checks the index's structure; problems go to Errors.
    bool ActionVerify() const { return actionVerify_; }
    void SetActionVerify(bool v) { actionVerify_ = v; }
    // Adds every document of IndexesToMerge.
    bool ActionMerge() const { return actionMerge_; }
    void SetActionMerge(bool v) { actionMerge_ = v; }
    // Source indexes of a merge: paths in double quotes separated by blanks, or one per line.
    const std::string& IndexesToMerge() const { return indexesToMerge_; }
    void SetIndexesToMerge(const std::string& v) { indexesToMerge_ = v; }
    // Folder whose files are added, subfolders included.
    const std::string& ToAddDir() const { return toAddDir_; }
    void SetToAddDir(const std::string& v) { toAddDir_ = v; }
    // File name patterns with * and ?, separated by blanks or lines; empty includes all.
    const std::string& ToAddIncludeFilters() const { return toAddIncludeFilters_; }
    void SetToAddIncludeFilters(const std::string& v) { toAddIncludeFilters_ = v; }
    const std::string& ToAddExcludeFilters() const { return toAddExcludeFilters_; }
    void SetToAddExcludeFilters(const std::string& v) { toAddExcludeFilters_ = v; }
    // Field name patterns (* and ?) whose values are kept for SearchResults::DocDetailItem.
    const std::string& StoredFields() const { return storedFields_; }
    void SetStoredFields(const std::string& v) { storedFields_ = v; }
    // Lets searches read the index while it is updated (always so with this engine).
    bool AllowConcurrentAccess() const { return allowConcurrentAccess_; }
    void SetAllowConcurrentAccess(bool v) { allowConcurrentAccess_ = v; }
    // Stores file names relative to the index folder, so index and files can move together.
    bool CreateRelativePaths() const { return createRelativePaths_; }
    void SetCreateRelativePaths(bool v) { createRelativePaths_ = v; }
    // Documents come from this source instead of ToAddDir; not owned, may be null.
    IndexDataSource* DataSourceToIndex() const { return dataSource_; }
    void SetDataSourceToIndex(IndexDataSource* v) { dataSource_ = v; }
    // Not owned, may be null.
    JobStatusHandler* StatusHandler() const { return statusHandler_; }
    void SetStatusHandler(JobStatusHandler* v) { statusHandler_ = v; }

    // Runs the job; returns when it ended. True when it ran without errors.
    bool Execute();
    // Starts the job on its own thread and returns at once.
    void ExecuteInThread();
    // Waits up to `milliseconds` for the job thread; true once the job has ended.
    bool IsThreadDone(int milliseconds);
    // Asks the job to stop keeping the work done (as CheckForAbort -1). May be repeated.
    void AbortThread();
    // Asks the job to stop and leave the index as before (as CheckForAbort -2).
    void AbortThreadImmediate();

    // Live counters, readable while the job runs.
    int PercentDone() const;
    long long KBytesToIndex() const;
    long long KBytesIndexed() const;
    long long DocsIndexed() const;   // documents in the index
    long long WordsInIndex() const;  // words stored in the index, repeats counted
    int StatusCode() const;          // the current IndexStep
    std::string CurrentFileName() const;
    std::string CurrentFileLocation() const;
    std::string CurrentFileType() const;
    // What went wrong, one text per problem; read after the end.
    StringList Errors() const;

private:
    std::string indexPath_;
    bool actionCreate_ = false;
    bool actionAdd_ = false;
    bool actionRemoveDeleted_ = false;
    bool actionCompress_ = false;
    bool actionVerify_ = false;
    bool actionMerge_ = false;
    std::string indexesToMerge_;
    std::string toAddDir_;
    std::string toAddIncludeFilters_;
    std::string toAddExcludeFilters_;
    std::string storedFields_;
    bool allowConcurrentAccess_ = true;
    bool createRelativePaths_ = false;
    IndexDataSource* dataSource_ = nullptr;
    JobStatusHandler* statusHandler_ = nullptr;
    std::shared_ptr<detail::ServerCore> core_;
    std::unique_ptr<detail::IndexRun> run_;
};

}  // namespace tvxengine
