/*
 * Chooses the temporary folder and creates files and folders in it. Both creating functions ask
 * userTempFolder() anew on each call, so a changed TMPDIR takes effect at once.
 */
#include "platform/tempfolder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int userTempFolder(std::string& folder) {
    folder.clear();
    const char* tmpdir = getenv("TMPDIR");
    if (tmpdir && *tmpdir) {
        std::string path = tmpdir;
        // "/tmp/" becomes "/tmp", while a lone "/" is kept.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        struct stat st;
        // stat follows links, so TMPDIR may be a link to a folder; its owner and mode are not
        // checked, unlike those of the folder under /tmp.
        if (::stat(path.c_str(), &st) != 0)
            return errno;
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        folder = path;
        return 0;
    }
    std::string path = "/tmp/tolvenix-" + std::to_string(::getuid());
    // An existing folder is no error yet: the checks below decide whether it can be used.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    struct stat st;
    // lstat sees a planted link itself, which then fails the directory check.
    if (::lstat(path.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (st.st_uid != ::getuid() || (st.st_mode & 0077) != 0)
        return EPERM;
    folder = path;
    return 0;
}

int openInTempFolder(const std::string& name, int flags, int mode, std::string& path) {
    std::string folder;
    if (int error = userTempFolder(folder)) {
        errno = error;
        return -1;
    }
    path = folder + "/" + name;
    // O_NOFOLLOW covers only the last part of the path, the name itself.
    return ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
}

int makeTempFolderIn(const std::string& prefix, std::string& path) {
    path.clear();
    std::string folder;
    if (int error = userTempFolder(folder))
        return error;
    std::string name = folder + "/" + prefix + "XXXXXX";
    // mkdtemp writes the chosen characters over the X's in place, so `name` then holds the real
    // path.
    if (::mkdtemp(name.data()) == nullptr)
        return errno;
    path = name;
    return 0;
}

}  // namespace platform
