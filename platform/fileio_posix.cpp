/*
 * Wraps the descriptor system calls so that their failures come back as errno values. A descriptor
 * from openFile has already passed through lockOpenFile; it then serves the transfer, length, time
 * and status calls until closeFile ends it. The transfers carry their own offset and leave the
 * descriptor's file position alone, so seekFile has no effect on them. Nothing is kept here
 * between calls: the lock and the position belong to the open file in the kernel.
 */
#include "platform/fileio.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace platform {

namespace {

// The largest single read or write Linux performs; longer requests are split.
constexpr uint64_t kMaximumTransfer = 0x7ffff000;

// strerror_r returns an int (XSI) or a char* (GNU); both are handled.
[[maybe_unused]] const char* messageOf(int rc, const char* buffer) {
    // XSI form: the text is in the caller's buffer and counts only when the call returned 0.
    return rc == 0 ? buffer : nullptr;
}
// Overload resolution on strerror_r's return type picks this one for GNU, whose text may lie
// outside the buffer, so the returned pointer must be used.
[[maybe_unused]] const char* messageOf(const char* message, const char*) {
    return message;
}

}  // namespace

int openFile(const std::string& path, const FileOpenMode& mode, int& error) {
    int flags = O_CLOEXEC;
    if (mode.read && mode.write)
        flags |= O_RDWR;
    else if (mode.write)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // Without `write`, `create` has no effect: opening a missing file then fails with ENOENT.
    if (mode.write && mode.create)
        flags |= O_CREAT;
    if (mode.noFollow)
        flags |= O_NOFOLLOW;

    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // errno is saved before close, which may overwrite it.
        error = errno;
        ::close(fd);
        return -1;
    }
    // open(2) refuses a directory only for writing; a read-only open succeeds, hence this check on
    // the descriptor.
    if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
        ::close(fd);
        return -1;
    }
    // The flags hold no O_TRUNC, so an open that loses to another's lock leaves the contents
    // untouched.
    if (int lockError = lockOpenFile(fd, mode.lock)) {
        error = lockError;
        ::close(fd);
        return -1;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    error = 0;
    return fd;
}

int lockOpenFile(int fd, FileLock lock) {
    if (lock == FileLock::none)
        return 0;
    const int operation = (lock == FileLock::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return errno == EWOULDBLOCK ? EBUSY : errno;
    return 0;
}

int closeFile(int fd) {
    // The descriptor is released even when close reports an error; never retry it.
    return ::close(fd) == 0 ? 0 : errno;
}

int readFileAt(int fd, void* buffer, uint64_t count, int64_t offset, uint64_t& done) {
    done = 0;
    char* target = static_cast<char*>(buffer);
    while (done < count) {
        // A request of 5368709120 bytes goes out as 2147479552, 2147479552 and 1073750016 when
        // each call is filled; a partly filled call just makes the next one start at the new
        // `done`.
        const uint64_t chunk = count - done < kMaximumTransfer ? count - done : kMaximumTransfer;
        const ssize_t n = ::pread(fd, target + done, static_cast<size_t>(chunk),
                                  static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Zero bytes mean the end of the file. The result is still 0, so a short read shows only
        // in `done`.
        if (n == 0)
            break;
        done += static_cast<uint64_t>(n);
    }
    return 0;
}

int writeFileAt(int fd, const void* buffer, uint64_t count, int64_t offset, uint64_t& done) {
    done = 0;
    const char* source = static_cast<const char*>(buffer);
    while (done < count) {
        const uint64_t chunk = count - done < kMaximumTransfer ? count - done : kMaximumTransfer;
        const ssize_t n = ::pwrite(fd, source + done, static_cast<size_t>(chunk),
                                   static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<uint64_t>(n);
    }
    return 0;
}

int seekFile(int fd, int64_t position) {
    if (position < 0)
        return EINVAL;
    return ::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0 ? errno : 0;
}

int setFileLength(int fd, int64_t length) {
    if (length < 0)
        return EINVAL;
    int rc;
    do {
        rc = ::ftruncate(fd, static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

int fileStatus(int fd, FileStatus& status) {
    // Cleared first, so a failed call leaves zeros and not the values of an earlier file.
    status = FileStatus{};
    struct statx st;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return errno;
    status.size = static_cast<int64_t>(st.stx_size);
    status.lastWriteSeconds = st.stx_mtime.tv_sec;
    status.creationSeconds =
        (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec;
    status.lastAccessSeconds = st.stx_atime.tv_sec;
    status.lastAccessNanoseconds = st.stx_atime.tv_nsec;
    return 0;
}

int setFileAccessTime(int fd, int64_t seconds, int64_t nanoseconds) {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = static_cast<long>(nanoseconds);
    times[1].tv_sec = 0;
    // Entry 0 is the access time and entry 1 the write time; with UTIME_OMIT the seconds set above
    // are ignored.
    times[1].tv_nsec = UTIME_OMIT;
    return ::futimens(fd, times) == 0 ? 0 : errno;
}

int removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

std::string systemErrorText(int error) {
    char buffer[256] = {0};
    const char* message = messageOf(::strerror_r(error, buffer, sizeof buffer), buffer);
    return message ? message : "Unknown error " + std::to_string(error);
}

}  // namespace platform
