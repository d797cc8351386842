// File descriptors for the common library's file stream: open with an advisory lock, positioned
// reads and writes with 64-bit offsets, length, times, removal and error texts.
//
// Names are byte strings passed to open(2) unchanged, so any length the file system allows
// works. Every function returns 0 or an errno value (openFile: a descriptor or -1 with the
// errno value in `error`) and never throws.
//
// Locks stand in for the sharing modes of other systems: they are flock(2) locks, taken
// without waiting, and held by the open file until it is closed. They are advisory: they keep
// out other openers that ask for a lock (every writer through this interface does), not
// programs that open the file without one. A conflicting lock fails the open with EBUSY.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class FileLock {
    none,       // no lock
    shared,     // coexists with other shared locks, keeps out an exclusive one
    exclusive,  // keeps out every other lock
};

struct FileOpenMode {
    bool read = false;
    bool write = false;
    bool create = false;    // create a missing file (mode 0666 less the umask); needs write
    bool noFollow = false;  // refuse a symbolic link as the last component (ELOOP)
    FileLock lock = FileLock::none;
};

struct FileStatus {
    int64_t size = 0;
    int64_t creationSeconds = 0;  // birth time where the file system keeps it, else last write
    int64_t lastWriteSeconds = 0;
    int64_t lastAccessSeconds = 0;
    int64_t lastAccessNanoseconds = 0;
};

// Opens `path` with close-on-exec and the random-access hint. A directory is refused
// (EISDIR). Returns the descriptor, or -1 with `error` set.
int openFile(const std::string& path, const FileOpenMode& mode, int& error);

// Takes `lock` on a descriptor opened otherwise (FileLock::none takes none), as openFile does:
// 0, EBUSY when a conflicting lock is held, or another errno value.
int lockOpenFile(int fd, FileLock lock);

// Closes the descriptor, which also releases its lock.
int closeFile(int fd);

// Reads up to `count` bytes at `offset`, stopping early only at the end of the file; `done`
// is the number of bytes read, also when an error stops the read.
int readFileAt(int fd, void* buffer, uint64_t count, int64_t offset, uint64_t& done);

// Writes `count` bytes at `offset`; `done` is the number written.
int writeFileAt(int fd, const void* buffer, uint64_t count, int64_t offset, uint64_t& done);

// Moves the descriptor's file offset to `position` (EINVAL when negative).
int seekFile(int fd, int64_t position);

// Ends the file at `length`, growing it with zeros or cutting it.
int setFileLength(int fd, int64_t length);

int fileStatus(int fd, FileStatus& status);

// Sets the last-access time, leaving the last-write time alone. Needs the file's owner.
int setFileAccessTime(int fd, int64_t seconds, int64_t nanoseconds);

int removeFile(const std::string& path);

// The system's message for an errno value, in the locale's character set, without a line end.
std::string systemErrorText(int error);

}  // namespace platform
