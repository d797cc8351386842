// A lock file: an exclusive flock(2) lock on a file of a fixed name, taken without waiting and
// held until it is released or the object goes.
//
// The lock belongs to the open file, not to its name. When the folder holding the file is
// renamed the lock goes along with it, and a process that opened the name before the rename
// may get the lock of a file that no longer lies there: isAt tells whether the name still
// leads to the locked file, so that a caller can lock, check and try again. The file is
// opened with O_NOFOLLOW and created (mode 0666 less the umask) when missing; it is never
// removed here. The lock is advisory: it keeps out only those who ask for it.
#pragma once

#include <string>

#include "platform/scopedfd.h"

namespace platform {

enum class LockFileStatus {
    kLocked,   // the lock is held
    kBusy,     // another open file of the same file holds it
    kMissing,  // the folder the file would lie in does not exist (ENOENT)
    kFailed,   // anything else; error() holds the errno value (ELOOP for a symbolic link)
};

class LockFile {
public:
    // Opens `path` (creating the file when missing) and locks it. A lock held before is
    // released first.
    LockFileStatus lock(const std::string& path);
    // True while the lock is held and `path` names the locked file (the same device and inode;
    // a symbolic link under the name is not followed).
    bool isAt(const std::string& path) const;
    bool held() const { return fd_.valid(); }
    // Releases the lock (closing the file).
    void unlock() { fd_.reset(); }
    // The errno value of the last failed lock.
    int error() const { return error_; }

private:
    ScopedFd fd_;
    int error_ = 0;
};

}  // namespace platform
