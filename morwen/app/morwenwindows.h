// The entry of morwen's windows module (libmorwen-windows.so): the launcher loads the engine
// library by name, then this module, and hands it the engine's Server factory.
#pragma once

#include "engine/serverfactory.h"

// The module's file name, found with platform::findPrivateModule.
inline constexpr const char* kMorwenWindowsModule = "libmorwen-windows.so";
// The entry's symbol name.
inline constexpr const char* kMorwenWindowsEntry = "morwenRunWindows";

extern "C" {

// Shows the main dialog with a Server made by `newServer` and runs the application's event
// loop (the QApplication is the caller's) until the dialog closes; the Server is shut down and
// handed to `deleteServer` then. Returns the program's exit status.
int morwenRunWindows(tvxNewServerFunction newServer, tvxDeleteServerFunction deleteServer);

}  // extern "C"

using MorwenRunWindowsFunction = int (*)(tvxNewServerFunction, tvxDeleteServerFunction);
