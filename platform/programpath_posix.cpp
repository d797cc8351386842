/*
 * Reads the kernel's link to the running program and cuts the folder from it. programFolder builds
 * on programFilePath and passes its errno value on; both leave their output empty on failure.
 */
#include "platform/programpath.h"

#include <errno.h>
#include <unistd.h>

namespace platform {

int programFilePath(std::string& path) {
    path.clear();
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        // readlink does not report a cut, so a full buffer counts as one: 256 bytes of 256 double
        // it to 512.
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);  // the name may have been cut: try a larger buffer
    }
    path = std::move(buffer);
    return 0;
}

int programFolder(std::string& folder) {
    std::string path;
    int error = programFilePath(path);
    folder.clear();
    if (error != 0)
        return error;
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ENOENT;
    folder = slash == 0 ? "/" : path.substr(0, slash);
    return 0;
}

}  // namespace platform
