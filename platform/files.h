// Whole-file reads and writes by UTF-8 (byte) name.
//
// On POSIX a file name is a byte string and is passed to open(2) unchanged. Reads follow
// symbolic links; callers that must not follow one open the file themselves with O_NOFOLLOW
// (see tempfolder.h). Every function returns 0 on success or the errno value of the first
// failing call, and never throws for a bad file.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Reads the whole file into `out` (replaced). Returns 0 or an errno value; on failure `out`
// is left empty. A directory gives EISDIR.
int readWholeFile(const std::string& path, std::string& out);

// Writes `data` to the file, creating it with mode 0666 & ~umask or truncating it. Returns 0
// or an errno value. Not atomic: use replaceFileAtomically (scopedfd.h) for files others may
// read meanwhile.
int writeWholeFile(const std::string& path, std::string_view data);

// True when `folder` is a folder in which this process may create files: its effective user
// may search and write it (root included, as the kernel judges) on a file system mounted
// writable.
bool isWritableFolder(const std::string& folder);

}  // namespace platform
