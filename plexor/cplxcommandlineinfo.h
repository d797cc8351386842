// CplxCommandLineInfo: the program's command line read the framework's standard way.
//
// A switch begins with "/" or "-"; its name is compared without regard to case. The
// switches the framework knows set the shell command, every other switch (such as the
// diagnostics switch /L, see diagnosticsswitch.h) is left to whoever wants it. The first
// argument that is not a switch is the file to open. An argument that begins with "/" and
// holds a further "/" is an absolute path, not a switch: no switch name holds a "/".
//   (none)                        => FileNew
//   notes.txt                     => FileOpen "notes.txt"
//   /media/cd/data, file:///a/b   => FileOpen "/media/cd/data", FileOpen "file:///a/b"
//   /Register, /RegServer         => AppRegister
//   /Unregister, /UnregServer     => AppUnregister
//   /Embedding, /Automation       => runEmbedded / runAutomated set (shell command FileNew)
//   /L, -x                        => FileNew (not the framework's)
#pragma once

#include <string>

struct CplxCommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, AppRegister, AppUnregister };

    ShellCommand shellCommand = FileNew;
    std::string fileName;
    bool runEmbedded = false;
    bool runAutomated = false;

    // Reads the arguments after the program name.
    static CplxCommandLineInfo Parse(int argc, const char* const* argv);
    // True for an argument that is a switch: "/L", "-Register", "/x" => true;
    // "/media/cd/data", "notes.txt", "" => false.
    static bool IsSwitch(const char* argument);
};
