// The user's temporary folder and files of fixed names inside it.
//
// The folder is $TMPDIR when that is set and not empty, else /tmp/tolvenix-<uid>, which is
// created with mode 0700 when missing. /tmp/tolvenix-<uid> is refused when it is not a
// directory (a symbolic link included) owned by the user with no access for others, so that
// another user cannot prepare it. Fixed names inside the folder are opened with O_NOFOLLOW.
#pragma once

#include <string>

namespace platform {

// Sets `folder` to the user's temporary folder, with no trailing slash. Returns 0, or an errno
// value (EPERM for a folder of the wrong owner or mode, ENOTDIR for a non-directory).
int userTempFolder(std::string& folder);

// Opens `name` inside the user's temporary folder with `flags` (O_CLOEXEC and O_NOFOLLOW are
// added) and `mode`; sets `path` to the full name. Returns the descriptor, or -1 with errno set.
int openInTempFolder(const std::string& name, int flags, int mode, std::string& path);

// Creates a new folder of a unique name, `prefix` followed by six random characters, inside
// the temporary folder, mode 0700; sets `path` to it. Returns 0 or an errno value.
int makeTempFolderIn(const std::string& prefix, std::string& path);

}  // namespace platform
