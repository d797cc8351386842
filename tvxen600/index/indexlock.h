// The write lock of an index folder. Every job that changes an index (create, add, merge,
// remove deleted, compress) holds it for its whole run, the moves of a compress included, so
// that two such jobs never work on one index at once: the second is told at once that the index
// is in use (the words Xapian uses for a second writer of one database, inUseMessage) and
// changes nothing. Jobs that only read take no lock.
//
// The lock is an flock(2) lock on the file "tvxen600.lock" inside the index folder. A compress
// moves the index folder aside and its compacted copy into its place (indexfolder.h), and the
// lock file moves with its folder, so a lock is taken on the file the index's name leads to and
// then checked to be still there. While the index lies in its previous copy (between the two
// moves, or after a compress cut short there), the previous copy's lock file stands for the
// index. A compress locks its copy's lock file too before the moves, so that after them the
// index's name leads to a lock it holds.
#pragma once

#include <string>
#include <vector>

#include "platform/lockfile.h"

namespace tvxengine::detail {

// What a job that finds the index `index` locked reports: "Index /data/index: DatabaseLockError:
// Unable to get write lock on /data/index: already locked".
std::string inUseMessage(const std::string& index);

class IndexLock {
public:
    enum class Outcome {
        kLocked,   // held
        kInUse,    // another job holds the index
        kMissing,  // no folder and no previous copy, and `mayCreate` was false
        kFailed,   // the lock file cannot be made or locked; the error says why
    };

    // Takes the lock of the index `index`. With `mayCreate` a missing index folder is made
    // first (its parents too). Never waits.
    Outcome Acquire(const std::string& index, bool mayCreate, std::string& error);

    // Locks the lock file inside `folder` as well (a compacted copy that is about to take the
    // index's place). False with `error` when it cannot.
    bool Extend(const std::string& folder, std::string& error);

    // True when this job made the index folder and found no index in it once locked: a job
    // that is undone removes such a folder again.
    bool MadeFolder() const { return madeFolder_; }

    // Releases every lock held.
    void Release() { held_.clear(); }

private:
    std::vector<platform::LockFile> held_;
    bool madeFolder_ = false;
};

}  // namespace tvxengine::detail
