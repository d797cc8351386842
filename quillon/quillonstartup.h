// The program's start-up before any window: the engine's log switch and its folders.
#pragma once

#include <iosfwd>
#include <string>

namespace tvxengine {
class Server;
}

namespace quillon {

// Where the engine finds and keeps its files.
struct StartupFolders {
    // The engine's configuration files (OptionsHomeDir): the program's folder.
    std::string home;
    // The user's own folder (OptionsPrivateDir): "<data folder>/tolvenix/quillon", so that
    // nothing is written beside the program.
    std::string privateFolder;
    // The engine's debug log when "/log" is given: "debuglog.txt", a name without a folder,
    // which the engine keeps in the user's private temporary folder and writes nowhere else.
    std::string debugLog;

    // The folders of the running program and user.
    static StartupFolders ForThisProgram();
};

// True when the command line, its arguments joined by spaces, holds "/log" anywhere (case
// counts): {"quillon", "x", "a/logb"} => true; {"quillon", "/LOG"} => false.
bool HasLogSwitch(int argc, const char* const* argv);

// Sets the engine up as the program starts: its debug log (flags 2) when `log` is set, then
// the options with the home and private folders and ";" as the separator of index paths,
// saved. A log the engine does not write (no private temporary folder, a link or another
// user's file under its name) is said in one line on `errors`:
//   "quillon: The debug log debuglog.txt is not written: there is no private temporary ..."
void StartEngine(tvxengine::Server& engine, const StartupFolders& folders, bool log,
                 std::ostream& errors);

}  // namespace quillon
