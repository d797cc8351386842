/*
 * Resolves and opens names, accepting those that lead to a place within one folder. The
 * constructor fixes the folder's resolved name and a descriptor for it; open() has the kernel
 * resolve below that descriptor and falls back on resolve(), which compares resolved names as
 * text. When the folder could not be resolved, folder_ is empty and both methods answer Missing.
 */
#include "plxprot/folderboundary.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace plxprot {

namespace {

// O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// realpath(3) into a std::string; false with errno set on failure.
bool resolvePath(const std::string& name, std::string& resolved) {
    // realpath allocates the result with malloc, hence free. On failure there is nothing to free,
    // so errno reaches resultOfErrno() unchanged.
    std::unique_ptr<char, decltype(&std::free)> buffer(realpath(name.c_str(), nullptr), &std::free);
    if (!buffer) {
        return false;
    }
    resolved = buffer.get();
    return true;
}

FolderBoundary::Result resultOfErrno(int error) {
    return error == EACCES || error == EPERM ? FolderBoundary::Result::Denied
                                             : FolderBoundary::Result::Missing;
}

}  // namespace

FolderBoundary::FolderBoundary(const std::string& folder) {
    std::string resolved;
    struct stat info;
    if (resolvePath(folder, resolved) && stat(resolved.c_str(), &info) == 0 &&
        S_ISDIR(info.st_mode)) {
        folder_ = resolved;
        // If this fails, folderFd_ stays negative and open() goes by resolved names alone.
        folderFd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
}

FolderBoundary::~FolderBoundary() {
    if (folderFd_ >= 0) {
        close(folderFd_);
    }
}

FolderBoundary::Result FolderBoundary::resolve(const std::string& name,
                                               std::string& resolved) const {
    if (folder_.empty()) {
        return Result::Missing;
    }
    std::string candidate;
    if (!resolvePath(name, candidate)) {
        return resultOfErrno(errno);
    }
    // The character after the prefix must be a slash: for the folder "/disk/data", "/disk/data2/x"
    // has the same first 10 characters but then a '2', so it is Outside. "/" needs its own case,
    // as it already ends in the slash.
    bool inside =
        candidate == folder_ || folder_ == "/" ||
        (candidate.size() > folder_.size() && candidate.compare(0, folder_.size(), folder_) == 0 &&
         candidate[folder_.size()] == '/');
    if (!inside) {
        return Result::Outside;
    }
    resolved = std::move(candidate);
    return Result::Inside;
}

FolderBoundary::Result FolderBoundary::open(const std::string& relative, int& fd) const {
    if (folder_.empty()) {
        return Result::Missing;
    }
    if (folderFd_ >= 0) {
        // Must start zeroed: openat2 rejects a non-zero mode when the flags create no file.
        open_how how{};
        how.flags = static_cast<uint64_t>(kOpenFlags);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const char* name = relative.empty() ? "." : relative.c_str();
        long opened;
        // EAGAIN means the kernel could not rule out that a ".." left the folder during a rename
        // or mount elsewhere; another try may succeed.
        do {
            opened = syscall(SYS_openat2, folderFd_, name, &how, sizeof how);
        } while (opened < 0 && (errno == EINTR || errno == EAGAIN));
        if (opened >= 0) {
            fd = static_cast<int>(opened);
            return Result::Inside;
        }
        if (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EPERM) {
            return resultOfErrno(errno);
        }
        // EXDEV, ELOOP, ENOSYS and the like: decide by the resolved name instead.
    }
    std::string resolved;
    Result result = resolve(relative.empty() ? folder_ : folder_ + "/" + relative, resolved);
    if (result != Result::Inside) {
        return result;
    }
    fd = ::open(resolved.c_str(), kOpenFlags);
    return fd >= 0 ? Result::Inside : resultOfErrno(errno);
}

}  // namespace plxprot
