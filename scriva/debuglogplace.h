// Where scriva writes the engine's debug log (/l).
//
// The log is "tolvenix.log" in the home folder when that folder is the user's own to write: one
// the user may write, that is no installation's program folder (nothing is written into an
// installation) and that no one else may write (a shared folder such as /tmp). Otherwise it
// lies in scriva's own folder below the user's data folder, made with mode 0700 when missing:
//   home /home/ann/work (0755, writable)     => /home/ann/work/tolvenix.log
//   home /usr/bin (installed, or read-only)  => $XDG_DATA_HOME/tolvenix/scriva/tolvenix.log
//                                               (~/.local/share/tolvenix/scriva/tolvenix.log)
// The file is opened once the way the engine opens its log (platform/ownfile.h: a symbolic
// link is not followed, only a regular file of the user's own with one name is written), so
// that a log that cannot be written is known before the run, not found missing after it.
#pragma once

#include <string>

// The folder below the user's data folder that holds the log when the home folder cannot.
constexpr const char* kDebugLogDataFolder = "tolvenix/scriva";

// True when `folder` may hold the log itself (see above).
bool isOwnFolderToWrite(const std::string& folder);

// The log's full name for the home folder `homeFolder`; empty when no log can be written, and
// then `why` says why ("the file /home/ann/work/tolvenix.log cannot be written: Too many
// levels of symbolic links").
std::string debugLogPath(const std::string& homeFolder, std::string& why);
