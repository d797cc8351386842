// The start of the halvane program: the command line switches first (they need no display),
// then the dialog.
#pragma once

// Runs halvane and returns its exit code:
//   /RegServer, /UnregServer   write or remove the AppID entry in HKEY_CLASSES_ROOT; 0, or 1
//                              with the reason on standard error when the hive refuses
//   /Embedding, /Automation    nothing to serve: 0 at once
//   otherwise                  the search dialog; 0 when it is closed, -1 when there is no
//                              "TolvenixWeb.ilb" beside the program
int halvaneMain(int argc, char** argv);
