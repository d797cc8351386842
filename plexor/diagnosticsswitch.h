// The command-line switch that turns diagnostics on.
#pragma once

// True when an argument after the program name begins with "/" or "-" and has "L" (either
// case) as its second character:
//   "/l", "-L", "/Log" => true;   "L", "/x", "-", "--log" => false
bool HasDiagnosticsSwitch(int argc, const char* const* argv);
