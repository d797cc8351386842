/*
 * Reads and writes whole files through one descriptor each, passing on the first errno value, and
 * tests whether a folder accepts new files.
 */
#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/scopedfd.h"

namespace platform {

int readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (int error = readAll(fd.get(), out)) {
        // Whatever readAll had put in `out` is dropped, so part of a file is never taken for the
        // whole.
        out.clear();
        return error;
    }
    return 0;
}

int writeWholeFile(const std::string& path, std::string_view data) {
    ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        return errno;
    if (int error = writeAll(fd.get(), data))
        return error;
    // The result of close counts too, since some file systems, NFS among them, may report a failed
    // write only then.
    return fd.close();
}

bool isWritableFolder(const std::string& folder) {
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace platform
