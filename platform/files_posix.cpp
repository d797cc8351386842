#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Closes a descriptor on scope exit, keeping errno of the operation that failed.
class ScopedFd {
public:
    explicit ScopedFd(int fd) : fd_(fd) {}
    ~ScopedFd() {
        if (fd_ >= 0) {
            int saved = errno;
            ::close(fd_);
            errno = saved;
        }
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

int writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

int readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    // Regular files are read in one go at their size; pipes and /proc files grow as they come.
    size_t chunk =
        S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : size_t{65536};
    size_t used = 0;
    for (;;) {
        // A regular file fits in the first buffer with a byte to spare, so the read that sees
        // the end needs no growth.
        if (out.size() == used)
            out.resize(used + chunk);
        ssize_t n = ::read(fd.get(), out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            out.clear();
            return error;
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
        chunk = 65536;
    }
    out.resize(used);
    return 0;
}

int writeWholeFile(const std::string& path, std::string_view data) {
    ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        return errno;
    if (int error = writeAll(fd.get(), data))
        return error;
    if (::close(fd.release()) != 0)
        return errno;
    return 0;
}

int writeFileAtomically(const std::string& path, std::string_view data) {
    std::string temp = path + ".XXXXXX";
    ScopedFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    int error = writeAll(fd.get(), data);
    if (error == 0 && ::fsync(fd.get()) != 0)
        error = errno;
    // mkstemp creates 0600; give the file the mode a plain create would.
    if (error == 0) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd.get(), 0666 & ~mask) != 0)
            error = errno;
    }
    if (::close(fd.release()) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temp.c_str());
    return error;
}

}  // namespace platform
