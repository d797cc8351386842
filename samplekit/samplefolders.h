// Where a sample program keeps its files. The program's own folder holds the engine's
// configuration files and is read only; what the program writes (the engine's private files,
// its default index, its logs) lies in the user's data folder, so that an installed program
// writes nothing beside itself.
#pragma once

#include <string>

namespace samplekit {

struct SampleFolders {
    // The folder of the running program (the engine's HomeDir).
    std::string program;
    // "<XDG data folder>/tolvenix/<name>" (the engine's PrivateDir); empty when there is no
    // home folder. Not created here.
    std::string data;
    // The engine's debug log, "debuglog.txt": a name without a folder, which the engine keeps in
    // the user's private temporary folder.
    std::string debugLog;
    // "<data>/index": the index a sample builds when no index path is saved.
    std::string defaultIndex;

    // The folders of the running program, for the sample called `name` ("dorvel").
    static SampleFolders ForProgram(const std::string& name);
};

}  // namespace samplekit
