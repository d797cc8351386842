/*
 * Finds a library's file and turns the digits in its name into a four-part version. Every lookup
 * feeds paths to consider, which resolves and parses them and keeps the highest Candidate; fill
 * then copies the winner into the caller's LibraryVersion. The search without given folders goes
 * through three stages, and the first stage with a match ends it, even if a later one holds a
 * higher version. The loader cache is the only state shared between calls.
 */
#include "platform/libraryversion.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/process.h"

namespace platform {

namespace {

struct Candidate {
    unsigned parts[4] = {0, 0, 0, 0};
    std::string path;
    time_t modified = 0;
};

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
std::string baseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Resolves `path` and reads the version from the resolved name, else from `path`'s own name.
bool readCandidate(const std::string& path, Candidate& candidate) {
    char resolved[PATH_MAX];
    struct stat st;
    if (!::realpath(path.c_str(), resolved) || ::stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    candidate.path = resolved;
    candidate.modified = st.st_mtime;
    // A link libfoo.so.3 to libfoo-3.1.so has no ".so." in its target's name, so the link's own
    // name gives 3.0.0.0.
    return parseLibraryFileVersion(baseName(candidate.path), candidate.parts) ||
           parseLibraryFileVersion(baseName(path), candidate.parts);
}

bool isHigher(const Candidate& a, const Candidate& b) {
    return std::lexicographical_compare(b.parts, b.parts + 4, a.parts, a.parts + 4);
}

// Keeps the higher of `best` and the file at `path`.
void consider(const std::string& path, bool& found, Candidate& best) {
    Candidate candidate;
    if (readCandidate(path, candidate) && (!found || isHigher(candidate, best))) {
        best = std::move(candidate);
        found = true;
    }
}

bool isVersionedName(std::string_view entry, std::string_view name) {
    // The size test keeps both index accesses in range. For "libz.so", "libz.so.1" matches and
    // "libz.so.conf" does not; for "libz.so.1", "libz.so.10" fails because a dot must follow the
    // name.
    return entry.size() > name.size() + 1 && entry.substr(0, name.size()) == name &&
           entry[name.size()] == '.' && entry[name.size() + 1] >= '0' &&
           entry[name.size() + 1] <= '9';
}

bool findInFolder(const std::string& folder, const std::string& name, Candidate& best) {
    bool found = false;
    consider(folder + "/" + name, found, best);
    if (found)
        return true;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (struct dirent* entry = ::readdir(dir)) {
        if (isVersionedName(entry->d_name, name))
            consider(folder + "/" + entry->d_name, found, best);
    }
    ::closedir(dir);
    return found;
}

// The "soname => path" lines of "ldconfig -p", read once.
const std::vector<std::pair<std::string, std::string>>& loaderCache() {
    // A function-local static is initialized once, also with several threads calling. An empty
    // list after a failed run is kept as well, so ldconfig is not tried again.
    static const std::vector<std::pair<std::string, std::string>> entries = [] {
        std::vector<std::pair<std::string, std::string>> result;
        ProcessOptions options;
        options.program = "ldconfig";
        // These folders are often absent from an ordinary user's PATH, so full paths are tried
        // before falling back to the bare name.
        for (const char* path : {"/sbin/ldconfig", "/usr/sbin/ldconfig"}) {
            if (::access(path, X_OK) == 0) {
                options.program = path;
                break;
            }
        }
        options.arguments = {"-p"};
        options.pipes = true;
        Process process;
        std::string output;
        int exitCode = -1;
        // The output is collected before the wait, because a child blocked on a full pipe would
        // never exit.
        if (process.start(options) != ProcessStatus::kOk || process.exchange("", output) != 0 ||
            process.wait(exitCode) != 0 || exitCode != 0) {
            return result;
        }
        // "\tlibz.so.1 (libc6,x86-64) => /lib/x86_64-linux-gnu/libz.so.1"
        for (size_t start = 0; start < output.size();) {
            size_t end = output.find('\n', start);
            if (end == std::string::npos)
                end = output.size();
            std::string line = output.substr(start, end - start);
            start = end + 1;
            size_t nameStart = line.find_first_not_of(" \t");
            size_t arrow = line.find(" => ");
            // Drops lines that are not entries, such as the heading with the number of libraries.
            if (nameStart == std::string::npos || arrow == std::string::npos)
                continue;
#if defined(__x86_64__)
            // The cache may also list libraries of other architectures; they are not ours.
            if (line.find("x86-64") == std::string::npos)
                continue;
#endif
            size_t nameEnd = line.find(' ', nameStart);
            // In the sample line the name starts at 1 and the next space is at 10, giving the 9
            // characters "libz.so.1"; the 4 added to `arrow` skips " => ".
            result.emplace_back(line.substr(nameStart, nameEnd - nameStart),
                                line.substr(arrow + 4));
        }
        return result;
    }();
    return entries;
}

void fill(const Candidate& best, LibraryVersion& version) {
    version.found = true;
    version.major = best.parts[0];
    version.minor = best.parts[1];
    version.build = best.parts[2];
    version.revision = best.parts[3];
    version.path = best.path;
    version.modified = best.modified;
}

}  // namespace

std::string LibraryVersion::versionText() const {
    if (!found)
        return "Not found";
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "." +
           std::to_string(revision);
}

bool parseLibraryFileVersion(std::string_view fileName, unsigned (&parts)[4]) {
    size_t so = fileName.rfind(".so.");
    if (so == std::string_view::npos)
        return false;
    std::string_view rest = fileName.substr(so + 4);
    // Zeroed only once ".so." is found, so a name without it leaves the caller's `parts` as they
    // were.
    std::fill(parts, parts + 4, 0u);
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        size_t start = pos;
        unsigned number = 0;
        while (pos < rest.size() && rest[pos] >= '0' && rest[pos] <= '9') {
            // Digits stop counting once the number has nine of them, which keeps it at 999999999
            // or less and clear of overflow; the rest are skipped. 20240115123 becomes 202401151.
            if (number < 100000000)
                number = number * 10 + static_cast<unsigned>(rest[pos] - '0');
            ++pos;
        }
        // No digits here: "libX.so.conf" fails at the first number, while "libX.so.1." already has
        // one and gives 1.0.0.0.
        if (pos == start)
            return i > 0;
        parts[i] = number;
        // Text after a number ends the version: "libX.so.1.2rc3" gives 1.2.0.0.
        if (pos >= rest.size() || rest[pos] != '.')
            break;
        ++pos;
    }
    return true;
}

bool findLibraryVersion(const std::string& name, const std::vector<std::string>& folders,
                        LibraryVersion& version) {
    version = LibraryVersion();
    Candidate best;
    if (name.find('/') != std::string::npos) {
        bool found = false;
        consider(name, found, best);
        if (found)
            fill(best, version);
        return version.found;
    }
    for (const std::string& folder : folders) {
        // An empty folder is passed over, as it would turn into a path directly under the root.
        if (!folder.empty() && findInFolder(folder, name, best)) {
            fill(best, version);
            return true;
        }
    }
    return false;
}

bool findLibraryVersion(const std::string& name, LibraryVersion& version) {
    std::vector<std::string> folders;
    if (const char* search = ::getenv("LD_LIBRARY_PATH")) {
        std::string list = search;
        for (size_t start = 0; start <= list.size();) {
            // Without a further separator `end` becomes the list's size, and the next `start` lies
            // past it and ends the loop: "/a:/b" gives "/a", then "/b" with `start` at 6.
            size_t end = std::min(list.find_first_of(":;", start), list.size());
            folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    // A name with a slash was settled by that call, found or not, so the cache and default folders
    // are not asked.
    if (findLibraryVersion(name, folders, version) || name.find('/') != std::string::npos) {
        return version.found;
    }
    bool found = false;
    Candidate best;
    for (const auto& [soname, path] : loaderCache()) {
        // Unlike in a folder, the exact name has no priority here: all matching entries compete
        // and the highest version wins.
        if (soname == name || isVersionedName(soname, name))
            consider(path, found, best);
    }
    if (found) {
        fill(best, version);
        return true;
    }
    return findLibraryVersion(
        name, {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib", "/usr/lib"}, version);
}

}  // namespace platform
