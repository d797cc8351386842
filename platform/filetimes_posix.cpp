#include "platform/filetimes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace platform {

int readFileTimes(const std::string& path, FileTimes& times) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE | STATX_MTIME | STATX_BTIME, &info) != 0)
        return errno;
    FileTimes result;
    result.isRegularFile = (info.stx_mask & STATX_TYPE) != 0 && S_ISREG(info.stx_mode);
    result.lastWriteTime = info.stx_mtime.tv_sec;
    // Some file systems set the mask bit yet report no time (0): that is no creation time.
    result.hasCreationTime = (info.stx_mask & STATX_BTIME) != 0 && info.stx_btime.tv_sec != 0;
    result.creationTime = result.hasCreationTime ? info.stx_btime.tv_sec : result.lastWriteTime;
    times = result;
    return 0;
}

}  // namespace platform
