// The version of a shared library, read from its file name along the loader's search path.
//
// A library's version is the numbers after ".so." in the name of the file it resolves to:
//   libxapian.so  -> libxapian.so.30 -> libxapian.so.30.12.5   => 30.12.5.0
//   libc.so.6 (a file of its own)                                => 6.0.0.0
// When the name itself is absent from a folder, or names a file without such numbers, the
// folder's files "<name>.<number>..." count instead, the highest version winning (so
// "libfoo.so" is found as libfoo.so.2.1 where only the runtime files are installed). A name
// with "/" is that file only.
//
// The loader's search path is taken as LD_LIBRARY_PATH, then the ld.so cache (as listed by
// "ldconfig -p", read once per process), then /lib/x86_64-linux-gnu, /usr/lib/x86_64-linux-gnu,
// /lib and /usr/lib. A library not found, or found without numbers, is "Not found".
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What was found of a library.
struct LibraryVersion {
    bool found = false;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    unsigned revision = 0;
    std::string path;     // the file the version was read from, symbolic links resolved
    time_t modified = 0;  // its last-write time, seconds since 1970 UTC

    // "30.12.5.0", or "Not found".
    std::string versionText() const;
};

// Reads the numbers after the last ".so." of a file name, at most four, missing ones 0:
//   "libX.so.6.4.2" => {6,4,2,0}; "libpython3.11.so.1.0" => {1,0,0,0}; "libX.so" => false.
bool parseLibraryFileVersion(std::string_view fileName, unsigned (&parts)[4]);

// Looks for `name` in `folders`, in order. Returns `version.found`.
bool findLibraryVersion(const std::string& name, const std::vector<std::string>& folders,
                        LibraryVersion& version);

// Looks for `name` along the loader's search path. Returns `version.found`.
bool findLibraryVersion(const std::string& name, LibraryVersion& version);

}  // namespace platform
