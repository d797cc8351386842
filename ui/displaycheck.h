// Whether a window program can show windows, asked before Qt starts: without a display Qt's
// platform plugin aborts with a core dump; a program says so in one line instead.
#pragma once

#include <string>

namespace ui {

// True when DISPLAY or WAYLAND_DISPLAY is set and not empty, or QT_QPA_PLATFORM names the
// platform to use (offscreen, vnc, ...: the user has chosen one that needs no display).
bool graphicalDisplayAvailable();

// "PROGRAM: no graphical display: set DISPLAY or run under xvfb-run"
std::string noDisplayMessage(const std::string& program);

}  // namespace ui
