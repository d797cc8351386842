// The running program's own file and folder, from /proc/self/exe.
//
//   /opt/tolvenix/bin/plexor  => file "/opt/tolvenix/bin/plexor", folder "/opt/tolvenix/bin"
//
// The path is the one the kernel keeps for the program, with symbolic links resolved.
#pragma once

#include <string>

namespace platform {

// Sets `path` to the program file's full path. Returns 0 or an errno value.
int programFilePath(std::string& path);

// Sets `folder` to the folder of the program file, without a trailing "/" (except for "/").
// Returns 0 or an errno value.
int programFolder(std::string& folder);

}  // namespace platform
