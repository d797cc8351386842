#include "platform/lockfile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <utility>

namespace platform {

LockFileStatus LockFile::lock(const std::string& path) {
    fd_.reset();
    error_ = 0;
    int fd;
    do {
        // O_RDWR: where flock is carried out with record locks (NFS), an exclusive lock needs
        // a file open for writing. O_NONBLOCK: a FIFO planted under the name cannot stall us.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error_ = errno;
        return error_ == ENOENT ? LockFileStatus::kMissing : LockFileStatus::kFailed;
    }
    ScopedFd file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error_ = errno;
        return LockFileStatus::kFailed;
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = EINVAL;
        return LockFileStatus::kFailed;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        error_ = errno;
        return error_ == EWOULDBLOCK ? LockFileStatus::kBusy : LockFileStatus::kFailed;
    }
    fd_ = std::move(file);
    return LockFileStatus::kLocked;
}

bool LockFile::isAt(const std::string& path) const {
    struct stat held;
    struct stat named;
    return fd_.valid() && ::fstat(fd_.get(), &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace platform
