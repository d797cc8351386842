// The entries of one folder whose names match a wildcard pattern, with their sizes and
// last-write times.
//
// Patterns follow fnmatch(3) without flags ("*" also matches a leading dot), except that "*.*"
// matches every name, as the Windows file search treats it, names without a dot included:
//   "*.*" => ".", "..", "notes", "notes.txt"      "*.txt" => "notes.txt"
// "." and ".." are listed like any other entry. Entries come sorted by name (bytes compared),
// so that a listing does not depend on the file system's order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
    uint64_t size = 0;          // 0 for a folder
    int64_t lastWriteTime = 0;  // seconds since 1970-01-01 UTC
};

// Fills `entries` (replaced) with the matching entries of `folder` (an empty folder is the
// current one). A symbolic link is described by its target, or by itself when the target is
// missing. Returns 0 or the errno value of opening the folder; `entries` is then empty.
int listDirectory(const std::string& folder, const std::string& pattern,
                  std::vector<DirectoryEntry>& entries);

}  // namespace platform
