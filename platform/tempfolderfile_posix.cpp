#include "platform/tempfolderfile.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/tempfolder.h"

namespace platform {

int writeTempFolderFile(const std::string& name, std::string_view data, bool exclusive,
                        std::string& path) {
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | (exclusive ? O_EXCL : O_TRUNC);
    const int fd = openInTempFolder(name, flags, 0600, path);
    if (fd < 0)
        return errno;
    size_t written = 0;
    int error = 0;
    while (written < data.size()) {
        const ssize_t count = ::write(fd, data.data() + written, data.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        written += static_cast<size_t>(count);
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

}  // namespace platform
