/*
 * Opens a file for appending, creating it with mode 0600 at most, and hands it over once it proves
 * to be a regular file of the effective user with a single name. The checks use fstat on the open
 * descriptor, so they judge the very file that will be written, whatever happens to its path
 * meanwhile.
 */
#include "platform/ownfile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

OwnFileStatus openOwnFileForAppend(const std::string& path, ScopedFd& file, int& error) {
    file.reset();
    error = 0;
    int fd;
    do {
        // O_NONBLOCK keeps the open from waiting on a FIFO that has no reader.
        fd = ::open(path.c_str(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        if (error == ELOOP) {
            return OwnFileStatus::kSymbolicLink;
        }
        // ENXIO: a FIFO without a reader; EISDIR: a folder.
        return error == ENXIO || error == EISDIR ? OwnFileStatus::kNotRegular
                                                 : OwnFileStatus::kFailed;
    }
    ScopedFd opened(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        return OwnFileStatus::kFailed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
        return OwnFileStatus::kNotRegular;
    }
    if (st.st_uid != ::geteuid()) {
        error = EPERM;
        return OwnFileStatus::kOtherOwner;
    }
    if (st.st_nlink != 1) {
        error = EMLINK;
        return OwnFileStatus::kOtherNames;
    }
    file = std::move(opened);
    return OwnFileStatus::kOpened;
}

}  // namespace platform
