/*
 * Lists one folder by reading its names with readdir(), filtering them through matches(), fetching
 * the data of those left with fstatat() and sorting the result by name.
 */
#include "platform/directorylisting.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>

namespace platform {

namespace {

bool matches(const std::string& pattern, const char* name) {
    if (pattern == "*.*")
        return true;
    return ::fnmatch(pattern.c_str(), name, 0) == 0;
}

}  // namespace

int listDirectory(const std::string& folder, const std::string& pattern,
                  std::vector<DirectoryEntry>& entries) {
    entries.clear();
    const std::string base = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(base.c_str());
    if (!dir)
        return errno;
    const int fd = ::dirfd(dir);
    while (const dirent* item = ::readdir(dir)) {
        if (!matches(pattern, item->d_name))
            continue;
        struct stat st;
        // Names are resolved against the open folder, so the result does not depend on its path
        // still leading there. The first call follows a symbolic link; when the target is missing
        // it fails, and the second describes the link itself.
        if (::fstatat(fd, item->d_name, &st, 0) != 0 &&
            ::fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // removed since readdir saw it
        DirectoryEntry entry;
        entry.name = item->d_name;
        entry.isDirectory = S_ISDIR(st.st_mode);
        entry.size = entry.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
        entry.lastWriteTime = st.st_mtim.tv_sec;
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return 0;
}

}  // namespace platform
