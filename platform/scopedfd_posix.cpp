/*
 * Implements the descriptor owner and the whole-file helpers on POSIX calls, with failures handed
 * on as errno values. replaceFileAtomically ties them together: it resolves links if asked,
 * creates a temporary file with createBeside, fills it with writeAll, flushes and closes it, and
 * renames it over the target. ScopedFd restores errno around its implicit closes, which lets
 * createBeside return an empty owner while its caller still reads the reason from errno.
 */
#include "platform/scopedfd.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

constexpr size_t kReadPiece = 65536;
constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path's links

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result can always be opened
// or joined with a name.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Eight letters and digits that no other writer of the folder is likely to pick.
std::string randomSuffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[8];
    // GRND_NONBLOCK makes the call fail rather than wait when the random source is not ready. The
    // time, process id and a stack address then seed a simple generator. A clash is harmless, as
    // createBeside tries another name.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        struct timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                                  (static_cast<unsigned long long>(::getpid()) << 32) ^
                                  reinterpret_cast<unsigned long long>(&now);
        for (unsigned char& byte : bytes) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            byte = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string suffix;
    for (unsigned char byte : bytes)
        suffix.push_back(kLetters[byte % (sizeof kLetters - 1)]);
    return suffix;
}

// Creates a new file beside `path` with `mode` (less the umask, applied by the kernel).
ScopedFd createBeside(const std::string& path, mode_t mode, std::string& temp) {
    // O_EXCL turns a name already taken, even by a dangling link, into EEXIST, the one error worth
    // another try. Any other error returns at once with errno set for the caller.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + "." + randomSuffix();
        ScopedFd fd(
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (fd.valid() || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return ScopedFd();
}

}  // namespace

ScopedFd::~ScopedFd() {
    if (fd_ >= 0) {
        int saved = errno;
        ::close(fd_);
        errno = saved;
    }
}

ScopedFd::ScopedFd(ScopedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ScopedFd& ScopedFd::operator=(ScopedFd&& other) noexcept {
    if (this != &other)
        reset(other.release());
    return *this;
}

int ScopedFd::release() noexcept {
    return std::exchange(fd_, -1);
}

int ScopedFd::close() noexcept {
    // The member is cleared before the call, so the destructor cannot close the same number again,
    // even when close fails.
    int fd = std::exchange(fd_, -1);
    if (fd < 0)
        return 0;
    return ::close(fd) == 0 ? 0 : errno;
}

void ScopedFd::reset(int fd) noexcept {
    // Resetting to the descriptor already held must not close it, or the object would keep a dead
    // number.
    if (fd_ >= 0 && fd_ != fd) {
        int saved = errno;
        ::close(fd_);
        errno = saved;
    }
    fd_ = fd;
}

int writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

int readAll(int fd, std::string& out) {
    size_t piece = kReadPiece;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // One byte to spare, so that the read that sees the end needs no growth.
        off_t position = ::lseek(fd, 0, SEEK_CUR);
        // For 10 unread bytes this gives 11: the first read can take all 10, and the next one has
        // 1 byte of room in which to see the end.
        if (position >= 0 && st.st_size > position)
            piece = static_cast<size_t>(st.st_size - position) + 1;
    }
    size_t used = out.size();
    for (;;) {
        // The buffer grows only when full. The room must never be zero, because a read of zero
        // bytes returns 0 and would pass for the end of the input.
        if (out.size() == used)
            out.resize(used + piece);
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            out.resize(used);
            return error;
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
        piece = kReadPiece;
    }
    out.resize(used);
    return 0;
}

int resolveFinalLinks(const std::string& path, std::string& resolved) {
    resolved = path;
    for (int links = 0;; ++links) {
        struct stat st;
        // A missing name counts as success, with `resolved` naming the file to be created.
        if (::lstat(resolved.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (links == kMaxLinks)
            return ELOOP;
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(resolved.c_str(), target.data(), target.size());
        if (n < 0)
            return errno;
        // readlink adds no NUL, so its return value alone gives the length of the target.
        target.resize(static_cast<size_t>(n));
        if (target.empty())
            return ENOENT;
        // A relative target starts from the link's own folder: "link" leading to "t" gives "./t".
        // Any ".." is left for the kernel, since cutting it out as text could name another file
        // when a folder is itself a link.
        resolved = target.front() == '/' ? target : folderOf(resolved) + "/" + target;
    }
}

int replaceFileAtomically(const std::string& path, std::string_view data,
                          const ReplaceOptions& options) {
    std::string target = path;
    if (options.followLinks) {
        if (int error = resolveFinalLinks(path, target))
            return error;
    }
    // A kept mode is set only once the data is written; until then nobody else may read it.
    struct stat old;
    bool keepMode = options.keepMode && ::stat(target.c_str(), &old) == 0;
    std::string temp;
    // Being in the target's folder keeps the rename on one file system, where it is atomic.
    ScopedFd fd = createBeside(target, keepMode ? 0600 : 0666, temp);
    if (!fd.valid())
        return errno;
    int error = writeAll(fd.get(), data);
    // fchmod ignores the umask, so the old permission bits arrive whole; the mask drops the file
    // type bits.
    if (error == 0 && keepMode && ::fchmod(fd.get(), old.st_mode & 07777) != 0)
        error = errno;
    // Flushing must come before the rename, or a crash could leave `path` naming a file whose data
    // never reached the disk.
    if (error == 0 && ::fsync(fd.get()) != 0)
        error = errno;
    // The close runs in any case, but its error counts only when nothing failed earlier.
    if (int closeError = fd.close(); error == 0)
        error = closeError;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    // The rename itself is durable only once the folder is flushed.
    ScopedFd folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get());
    return 0;
}

}  // namespace platform
