// The shell's "open": hands a file or URL to the desktop's opener, xdg-open.
//
// The opener is started detached (in a session of its own, by a double fork, so it is never
// our child to reap), with standard input from /dev/null, no shell in between and the target
// as one argument; descriptors above 2 are not passed on. The call returns once the opener
// has started or failed to start, not when it is done.
//
// TOLVENIX_SHELL_OPEN, when set and not empty, names the program to run instead of xdg-open
// (tests set it to a program that records what it was asked to open). A program name without
// "/" is looked up along PATH.
//
// A target beginning with "-" is passed as "./-..." so that the opener cannot read it as an
// option of its own:   shellOpen("-x.pdf")  runs  xdg-open ./-x.pdf
#pragma once

#include <string>

namespace platform {

// Starts the opener for `target`. Returns 0 once it runs, else an errno value (ENOENT when
// there is no opener).
int shellOpen(const std::string& target);

}  // namespace platform
