/*
 * Opens the file through openInTempFolder(), writes the data and closes it, returning the first
 * error met.
 */
#include "platform/tempfolderfile.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/scopedfd.h"
#include "platform/tempfolder.h"

namespace platform {

int writeTempFolderFile(const std::string& name, std::string_view data, bool exclusive,
                        std::string& path) {
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | (exclusive ? O_EXCL : O_TRUNC);
    ScopedFd fd(openInTempFolder(name, flags, 0600, path));
    if (!fd.valid())
        return errno;
    int error = writeAll(fd.get(), data);
    // close() can report a write that failed late, so its error counts, but it does not hide an
    // earlier one from writeAll().
    if (int closeError = fd.close(); error == 0)
        error = closeError;
    return error;
}

}  // namespace platform
