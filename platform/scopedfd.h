// File descriptors: an owner that closes one, whole reads and writes, and the atomic replace of
// a file.
//
// Every function returns 0 or the errno value of the first failing call and never throws. Reads
// and writes go on after EINTR. Names are byte strings passed to open(2) unchanged.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Owns one descriptor and closes it on destruction, keeping the errno value of whatever failed
// before (so `return errno;` after a failure still reports that failure). Move-only; -1 means
// no descriptor.
class ScopedFd {
public:
    ScopedFd() noexcept = default;
    explicit ScopedFd(int fd) noexcept : fd_(fd) {}
    ~ScopedFd();
    ScopedFd(ScopedFd&& other) noexcept;
    ScopedFd& operator=(ScopedFd&& other) noexcept;
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }

    // Hands the descriptor over; this object no longer closes it.
    int release() noexcept;

    // Closes the descriptor now. Returns 0 or the errno value of close(2); the descriptor is
    // gone either way (close is never retried, as the descriptor may already be reused).
    int close() noexcept;

    // Closes the descriptor held and takes `fd` instead.
    void reset(int fd = -1) noexcept;

private:
    int fd_ = -1;
};

// Writes all of `data`, going on after short writes.
int writeAll(int fd, std::string_view data);

// Reads until the end of the input, appending to `out`. On failure `out` keeps what was read.
// A regular file is read at its size in one piece; pipes are read 64 KB at a time.
int readAll(int fd, std::string& out);

// How replaceFileAtomically sets the new file's mode and finds the file to replace.
struct ReplaceOptions {
    // false: the new file gets the mode a new file gets (0666, less what the umask or the
    // folder's default ACL takes away, applied by the kernel); true: it gets the mode of the
    // file it replaces (0666 less the umask when there is none).
    bool keepMode = false;
    // false: a symbolic link at `path` is itself replaced by a regular file; true: the file the
    // link points to (through every link in a chain) is replaced in its own folder, and the link
    // stays. A link to a missing file creates that file.
    bool followLinks = false;
};

// Replaces `path` by a file holding `data`: writes a new file beside it (in the same folder,
// created exclusively under a random name), flushes it to disk, renames it over `path` and
// flushes the folder. A reader sees the old file or the new one, never a part of either; after a
// failure `path` is unchanged and the new file is gone.
//
// The process-wide umask is never changed (a umask(0) meanwhile would give files that other
// threads or started programs create then the mode 0666).
int replaceFileAtomically(const std::string& path, std::string_view data,
                          const ReplaceOptions& options = {});

// The file that `path` names after following symbolic links in its last component, so
// that it can be replaced in its own folder:
//   "/a/link" -> "target"      => "/a/target"
//   "/a/link" -> "/b/t", "/b/t" -> "../c/u" => "/b/../c/u"
// A path that is not a link, or that does not exist, is returned unchanged. Returns 0, or
// ELOOP after 40 links, or the errno value of a failing lstat/readlink.
int resolveFinalLinks(const std::string& path, std::string& resolved);

}  // namespace platform
