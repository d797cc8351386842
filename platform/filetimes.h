// The creation and last-write times of one file, read through statx(2).
//
// Linux keeps a file's creation ("birth") time only on some file systems (ext4, btrfs, xfs,
// tmpfs on newer kernels); where the file system or the kernel does not report it, the
// creation time given is the last-write time and `hasCreationTime` is false. Symbolic links
// are followed.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct FileTimes {
    int64_t creationTime = 0;   // seconds since 1970-01-01 UTC
    int64_t lastWriteTime = 0;  // seconds since 1970-01-01 UTC
    bool hasCreationTime = false;
    bool isRegularFile = false;
};

// Fills `times` for the file `path`. Returns 0 or the errno value of statx; `times` is then
// left as it was.
int readFileTimes(const std::string& path, FileTimes& times);

}  // namespace platform
