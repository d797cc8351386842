#include "tvxen600/index/indexlock.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "tvxen600/index/indexfolder.h"

namespace tvxengine::detail {

namespace fs = std::filesystem;

namespace {

// Each time the lock file found under the index's name has left it before it was locked,
// another job has moved the index (a compress) or removed a folder it made; after this many
// the index counts as in use.
constexpr int kAttempts = 100;

enum class Attempt { kLocked, kInUse, kMissing, kMoved, kFailed };

// Locks the lock file inside `folder` into `file` and checks that the folder still holds it.
Attempt lockIn(const std::string& folder, platform::LockFile& file, int& error) {
    const std::string path = indexLockFile(folder);
    switch (file.lock(path)) {
        case platform::LockFileStatus::kLocked:
            if (file.isAt(path)) {
                return Attempt::kLocked;
            }
            file.unlock();
            return Attempt::kMoved;
        case platform::LockFileStatus::kBusy:
            return Attempt::kInUse;
        case platform::LockFileStatus::kMissing:
            return Attempt::kMissing;
        case platform::LockFileStatus::kFailed:
            break;
    }
    error = file.error();
    return Attempt::kFailed;
}

std::string lockError(const std::string& index, int error) {
    return "Unable to lock the index " + index + ": " +
           std::error_code(error, std::generic_category()).message();
}

}  // namespace

std::string inUseMessage(const std::string& index) {
    return "Index " + index + ": DatabaseLockError: Unable to get write lock on " + index +
           ": already locked";
}

IndexLock::Outcome IndexLock::Acquire(const std::string& index, bool mayCreate,
                                      std::string& error) {
    held_.clear();
    madeFolder_ = false;
    const std::string folder = indexFolderName(index);
    const std::string previous = previousCopyFolder(index);
    bool made = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        platform::LockFile own;
        int code = 0;
        const Attempt atFolder = lockIn(folder, own, code);
        if (atFolder == Attempt::kInUse) {
            return Outcome::kInUse;
        }
        if (atFolder == Attempt::kFailed) {
            error = lockError(index, code);
            return Outcome::kFailed;
        }
        if (atFolder == Attempt::kMoved) {
            continue;
        }
        // Between the two moves of a compress, or after one was cut short there, the index
        // lies in its previous copy, whose lock then stands for the index.
        if (!holdsIndex(folder) && holdsIndex(previous)) {
            platform::LockFile copy;
            const Attempt atPrevious = lockIn(previous, copy, code);
            if (atPrevious == Attempt::kInUse) {
                return Outcome::kInUse;
            }
            if (atPrevious == Attempt::kFailed) {
                error = lockError(index, code);
                return Outcome::kFailed;
            }
            if (atPrevious != Attempt::kLocked) {
                continue;  // it moved meanwhile: look again
            }
            held_.push_back(std::move(copy));
            if (atFolder == Attempt::kLocked) {
                held_.push_back(std::move(own));
            }
            return Outcome::kLocked;
        }
        if (atFolder == Attempt::kLocked) {
            madeFolder_ = made && !holdsIndex(folder);
            held_.push_back(std::move(own));
            return Outcome::kLocked;
        }
        // No folder and no previous copy. A folder that someone else makes meanwhile is
        // theirs until one of us holds its lock: only the job that made it may remove it.
        if (!mayCreate) {
            return Outcome::kMissing;
        }
        std::error_code ec;
        const fs::path parent = fs::path(folder).parent_path();
        if (!parent.empty()) {
            fs::create_directories(parent, ec);
        }
        if (fs::create_directory(folder, ec)) {
            made = true;
        } else if (ec) {
            error = "Unable to create the index folder " + index + ": " + ec.message();
            return Outcome::kFailed;
        }
    }
    return Outcome::kInUse;
}

bool IndexLock::Extend(const std::string& folder, std::string& error) {
    platform::LockFile file;
    int code = 0;
    const Attempt result = lockIn(folder, file, code);
    if (result != Attempt::kLocked) {
        error = lockError(folder, result == Attempt::kFailed ? code : EBUSY);
        return false;
    }
    held_.push_back(std::move(file));
    return true;
}

}  // namespace tvxengine::detail
