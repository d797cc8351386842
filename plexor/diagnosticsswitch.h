// The command-line switch that turns diagnostics on.
#pragma once

// True when an argument after the program name is a switch (CplxCommandLineInfo::IsSwitch:
// it begins with "/" or "-" and is no absolute path) and has "L" (either case) as its second
// character:
//   "/l", "-L", "/Log" => true;   "L", "/x", "-", "--log", "/lib/collection/data" => false
bool HasDiagnosticsSwitch(int argc, const char* const* argv);
