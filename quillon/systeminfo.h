// The about box's system information tool, found through the machine's registry.
#pragma once

#include <string>

namespace quillon {

// The tool's program: the text "PATH" of HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared
// Tools\MSINFO; else, when the value "MSINFO" of ...\Shared Tools Location names a folder
// holding "MSINFO32.EXE", that file. Empty when neither is there.
std::string SystemInfoProgram();

// Opens SystemInfoProgram the way the desktop opens a file. False when there is none or it cannot
// be started.
bool StartSystemInfo();

}  // namespace quillon
