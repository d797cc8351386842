// File output and waiting for code that runs inside a signal handler: plain system calls,
// no allocation, no locks.
#pragma once

#include <cstddef>

namespace platform {

// Opens `path` for appending, creating it with mode 0600, with every write going through to
// the disk (O_SYNC). A symbolic link under the name is not followed, and a name that is not a
// regular file of the user's own with one name (a FIFO, a device, another user's file, a hard
// link) is refused, so the call can neither be redirected, nor add to a file others made, nor
// stall. Returns the descriptor, or -1.
int openCrashReportFile(const char* path);

// Writes all of `data` to `fd`, retrying after interruptions. Returns false on an error.
bool writeAllSignalSafe(int fd, const char* data, size_t size);

// Closes `fd`.
void closeSignalSafe(int fd);

// Sleeps about `milliseconds`.
void pauseSignalSafe(int milliseconds);

}  // namespace platform
