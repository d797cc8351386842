// ShellLaunch2: opens a file or URL the way the desktop opens it (see platform/shellopen.h).
#pragma once

namespace common {

// Hands `file` (a path or URL, UTF-8) to the desktop's opener and returns once the opener has
// started: 0, or -1 when it could not be started (errno then tells why). `showCommand`, a
// window show state, has no meaning for the desktop opener and is ignored.
int ShellLaunch2(const char* file, int showCommand);

}  // namespace common
