/*
 * Turns a job's settings into a request and carries it out through one IndexRun, held in run_.
 * Execute runs it through RunHere and reports success, while ExecuteInThread passes it to Start
 * and returns nothing. Both make run_ on first use only, so settings changed after that do not
 * reach it. Progress getters, abort calls and Errors go through run_; before it exists they give
 * zero or empty values, or do nothing.
 */
#include "engine/indexjob.h"

#include "tvxen600/index/indexrun.h"

namespace tvxengine {

IndexJob::IndexJob(std::shared_ptr<detail::ServerCore> core) : core_(std::move(core)) {
    core_->Register("IndexJob");
}

IndexJob::~IndexJob() {
    // The run is destroyed while the job is still registered with the core.
    run_.reset();
    core_->Unregister("IndexJob");
}

namespace {

detail::IndexRequest requestOf(const IndexJob& job) {
    detail::IndexRequest r;
    r.indexPath = job.IndexPath();
    r.create = job.ActionCreate();
    r.add = job.ActionAdd();
    r.removeDeleted = job.ActionRemoveDeleted();
    r.compress = job.ActionCompress();
    r.verify = job.ActionVerify();
    r.merge = job.ActionMerge();
    r.indexesToMerge = job.IndexesToMerge();
    r.toAddDir = job.ToAddDir();
    r.includeFilters = job.ToAddIncludeFilters();
    r.excludeFilters = job.ToAddExcludeFilters();
    r.storedFields = job.StoredFields();
    r.createRelativePaths = job.CreateRelativePaths();
    r.dataSource = job.DataSourceToIndex();
    r.handler = job.StatusHandler();
    return r;
}

}  // namespace

bool IndexJob::Execute() {
    if (!run_) {
        run_ = std::make_unique<detail::IndexRun>(core_, requestOf(*this));
    }
    detail::IndexRun* run = run_.get();
    run->Control().RunHere([run] { run->Run(); });
    return !run->Control().HasErrors();
}

void IndexJob::ExecuteInThread() {
    if (!run_) {
        run_ = std::make_unique<detail::IndexRun>(core_, requestOf(*this));
    }
    detail::IndexRun* run = run_.get();
    // The lambda holds a plain pointer. It stays valid because run_, once set, is reset only in
    // the destructor.
    run->Control().Start([run] { run->Run(); });
}

bool IndexJob::IsThreadDone(int milliseconds) {
    // Also true when nothing was started, so a loop that waits for the end finishes at once.
    return !run_ || run_->Control().WaitDone(milliseconds);
}

void IndexJob::AbortThread() {
    if (run_) {
        run_->Control().RequestStop(-1);
    }
}

void IndexJob::AbortThreadImmediate() {
    if (run_) {
        run_->Control().RequestStop(-2);
    }
}

int IndexJob::PercentDone() const {
    return run_ ? run_->percentDone.load() : 0;
}
long long IndexJob::KBytesToIndex() const {
    // Whole kilobytes, rounded down: 1535 bytes gives 1.
    return run_ ? run_->bytesToIndex.load() / 1024 : 0;
}
long long IndexJob::KBytesIndexed() const {
    return run_ ? run_->bytesIndexed.load() / 1024 : 0;
}
long long IndexJob::DocsIndexed() const {
    return run_ ? run_->docsInIndex.load() : 0;
}
long long IndexJob::WordsInIndex() const {
    return run_ ? run_->wordsInIndex.load() : 0;
}
int IndexJob::StatusCode() const {
    return run_ ? run_->statusCode.load() : 0;
}

std::string IndexJob::CurrentFileName() const {
    std::string name, location, type;
    if (run_) {
        // One call fills all three texts, but each getter makes a call of its own. While a
        // threaded run moves on, name, location and type can therefore belong to different files.
        run_->CurrentFile(name, location, type);
    }
    return name;
}

std::string IndexJob::CurrentFileLocation() const {
    std::string name, location, type;
    if (run_) {
        run_->CurrentFile(name, location, type);
    }
    return location;
}

std::string IndexJob::CurrentFileType() const {
    std::string name, location, type;
    if (run_) {
        run_->CurrentFile(name, location, type);
    }
    return type;
}

StringList IndexJob::Errors() const {
    return run_ ? StringList(run_->Control().Errors()) : StringList();
}

}  // namespace tvxengine
