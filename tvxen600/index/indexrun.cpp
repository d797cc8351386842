#include "tvxen600/index/indexrun.h"

#include <filesystem>

#include "engine/indexjob.h"
#include "engine/jobstatushandler.h"
#include "tvxen600/index/indexfolder.h"
#include "tvxen600/index/indexlock.h"
#include "tvxen600/index/indexsettings.h"
#include "tvxen600/support/namepattern.h"

namespace tvxengine::detail {

namespace fs = std::filesystem;

IndexRun::IndexRun(std::shared_ptr<ServerCore> core, IndexRequest request)
    : core_(std::move(core)), request_(std::move(request)) {}

void IndexRun::Step(int step) {
    statusCode = step;
    core_->Log().Write("IndexJob step " + std::to_string(step));
    if (request_.handler != nullptr) {
        request_.handler->ReceiveStep(step);
    }
}

int IndexRun::CheckAbort() {
    if (request_.handler != nullptr) {
        const int answer = request_.handler->CheckForAbort();
        if (answer < 0) {
            control_.RequestStop(answer <= -2 ? -2 : -1);
        }
    }
    return control_.StopLevel();
}

void IndexRun::Report(const std::string& text) {
    control_.AddError(text);
    core_->Log().Write("IndexJob: " + text);
}

void IndexRun::SetCurrent(const std::string& path, const std::string& type) {
    std::lock_guard<std::mutex> lock(currentMutex_);
    const fs::path p(path);
    currentName_ = p.filename().string();
    currentLocation_ = p.has_parent_path() ? p.parent_path().string() : std::string();
    currentType_ = type;
}

void IndexRun::CurrentFile(std::string& name, std::string& location, std::string& type) const {
    std::lock_guard<std::mutex> lock(currentMutex_);
    name = currentName_;
    location = currentLocation_;
    type = currentType_;
}

void IndexRun::UpdateCounts() {
    docsInIndex = db_.get_doccount();
    wordsInIndex = static_cast<long long>(db_.get_total_length());
}

std::string IndexRun::StoredName(const std::string& path) const {
    if (request_.createRelativePaths && !path.empty() && path[0] == '/') {
        const fs::path relative =
            fs::path(path).lexically_relative(fs::absolute(request_.indexPath));
        if (!relative.empty()) {
            return relative.string();
        }
    }
    return path;
}

std::string IndexRun::ResolveName(const DocRecord& record, const std::string& indexPath) const {
    if (!record.relative) {
        return record.name;
    }
    return (fs::absolute(indexPath) / record.name).lexically_normal().string();
}

void IndexRun::Run() {
    settings_ = core_->Settings();
    reading_ = readingSettingsOf(*settings_);
    breaker_ = std::make_unique<WordBreaker>(reading_.breaker);
    storedPatterns_ = splitPatterns(request_.storedFields);
    const std::string& path = request_.indexPath;
    Step(kStepOpening);
    if (path.empty()) {
        Report("No index folder given");
        Step(kStepDone);
        return;
    }
    std::error_code ec;
    const bool writes = request_.create || request_.add || request_.removeDeleted || request_.merge;
    // A job that changes the index holds its write lock from here to its end; a second one is
    // told at once that the index is in use. A compress that was cut short is recovered under
    // the lock before anything would build a new index in place of the lost one; readers only
    // look where the index is.
    IndexLock lock;
    if (writes || request_.compress) {
        std::string why;
        const IndexLock::Outcome outcome = lock.Acquire(path, writes, why);
        if (outcome == IndexLock::Outcome::kInUse || outcome == IndexLock::Outcome::kFailed) {
            Report(outcome == IndexLock::Outcome::kInUse ? inUseMessage(path) : why);
            Step(kStepDone);
            return;
        }
        if (outcome == IndexLock::Outcome::kLocked && !recoverIndexFolder(path, why)) {
            Report(why);
            Step(kStepDone);
            return;
        }
    }
    const bool hadIndex = holdsIndex(path);
    bool undone = false;
    int stop = 0;
    if (writes) {
        bool inTransaction = false;
        try {
            fs::create_directories(path, ec);
            db_ = Xapian::WritableDatabase(path, Xapian::DB_CREATE_OR_OPEN, kIndexBlockSize);
            db_.begin_transaction(true);
            inTransaction = true;
            UpdateCounts();
            if (request_.create) {
                Step(kStepCreating);
                CreateEmpty();
            }
            // The words of a document must be found again where indexing put them, whatever
            // the options say later: an index keeps the reading settings it was created with,
            // and every document added to it is read with them.
            if (request_.create || !loadReadingSettings(db_, reading_)) {
                reading_ = readingSettingsOf(*settings_);
                storeReadingSettings(db_, reading_);
            }
            breaker_ = std::make_unique<WordBreaker>(reading_.breaker);
            if (request_.merge && CheckAbort() == 0) {
                Merge();
            }
            if (request_.removeDeleted && CheckAbort() == 0) {
                Step(kStepChecking);
                RemoveDeleted();
            }
            if (request_.add && CheckAbort() == 0) {
                if (request_.dataSource != nullptr) {
                    AddFromSource();
                } else {
                    AddFiles();
                }
            }
            stop = CheckAbort();
            if (stop <= -2) {
                db_.cancel_transaction();
                inTransaction = false;
                undone = true;
            } else {
                Step(kStepMergingWords);
                db_.commit_transaction();
                inTransaction = false;
            }
            UpdateCounts();
            db_.close();
        } catch (const Xapian::Error& e) {
            Report("Index " + path + ": " + e.get_description());
            try {
                if (inTransaction) {
                    db_.cancel_transaction();
                }
                db_.close();
            } catch (const Xapian::Error&) {
            }
            undone = true;
        }
        // A folder this job made goes again with the job; one that was there stays.
        if (undone && lock.MadeFolder()) {
            fs::remove_all(path, ec);
        }
        if (undone) {
            // The database as it was: reread its counters.
            try {
                if (hadIndex) {
                    Xapian::Database before(path);
                    docsInIndex = before.get_doccount();
                    wordsInIndex = static_cast<long long>(before.get_total_length());
                }
            } catch (const Xapian::Error&) {
            }
        }
    } else if (!holdsIndex(request_.compress ? path : readableIndexFolder(path))) {
        Report("No index in " + path);
        Step(kStepDone);
        return;
    }
    if (!undone && stop == 0 && request_.compress) {
        Step(kStepCompressing);
        Compress(lock);
    }
    if (!undone && stop == 0 && request_.verify) {
        Step(kStepVerifying);
        Verify(readableIndexFolder(path));
    }
    // Released before the end is announced, so that a program may start its next job on the
    // index from there.
    lock.Release();
    percentDone = 100;
    if (request_.handler != nullptr) {
        request_.handler->ReceiveProgress(100);
    }
    Step(kStepDone);
}

}  // namespace tvxengine::detail
