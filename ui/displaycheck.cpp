/*
 * Judges by environment variables alone and opens no connection to a display, so a variable that
 * names a display not running still counts as available.
 */
#include "ui/displaycheck.h"

#include <cstdlib>

namespace ui {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool graphicalDisplayAvailable() {
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

std::string noDisplayMessage(const std::string& program) {
    return program + ": no graphical display: set DISPLAY or run under xvfb-run";
}

}  // namespace ui
