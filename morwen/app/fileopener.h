// How morwen opens a converted document: with the desktop's default application, or (in tests)
// with whatever records what it was asked to open.
#pragma once

#include <functional>
#include <string>

namespace morwen {

// Opens the file `path`; false when it could not be handed to an application.
using FileOpener = std::function<bool(const std::string& path)>;

// QDesktopServices::openUrl on the file's URL.
bool OpenWithDesktop(const std::string& path);

}  // namespace morwen
