// Writing a whole file of a given name in the user's temporary folder (see tempfolder.h).
//
// The file is opened with O_NOFOLLOW, so a symbolic link planted under the name is never
// followed: the write fails with ELOOP instead. With `exclusive` the name must not exist yet
// (O_EXCL), which suits names that are meant to be new. O_NONBLOCK keeps a FIFO planted under
// the name from stalling the caller (the open fails with ENXIO).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes `data` to `name` in the temporary folder, replacing any earlier content (or, with
// `exclusive`, only when the file is new), mode 0600. Sets `path` to the full name whenever
// the temporary folder is usable, even when the write fails. Returns 0 or an errno value.
int writeTempFolderFile(const std::string& name, std::string_view data, bool exclusive,
                        std::string& path);

}  // namespace platform
