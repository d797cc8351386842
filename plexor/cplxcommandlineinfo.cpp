/*
 * Turns the argument list into one shell command, a file name and two flags in a single pass from
 * left to right, with IsSwitch telling switches from file names. The last registration switch
 * wins, while the first file name is kept.
 */
#include "plexor/cplxcommandlineinfo.h"

#include <string_view>

#include "platform/asciitext.h"

namespace {

bool isSwitch(std::string_view name, std::string_view expected) {
    return platform::ascii::equalsIgnoringCase(name, expected);
}

}  // namespace

bool CplxCommandLineInfo::IsSwitch(const char* argument) {
    if (argument == nullptr || (argument[0] != '/' && argument[0] != '-'))
        return false;
    // A leading "-" is enough, but after a leading "/" the rest must hold no other "/". So "/data"
    // is a switch and "/media/cd" is a path.
    return argument[0] == '-' || std::string_view(argument + 1).find('/') == std::string_view::npos;
}

CplxCommandLineInfo CplxCommandLineInfo::Parse(int argc, const char* const* argv) {
    CplxCommandLineInfo info;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr || argument[0] == '\0')
            continue;
        if (IsSwitch(argument)) {
            const char* name = argument + 1;
            if (isSwitch(name, "Register") || isSwitch(name, "RegServer"))
                info.shellCommand = AppRegister;
            else if (isSwitch(name, "Unregister") || isSwitch(name, "UnregServer"))
                info.shellCommand = AppUnregister;
            else if (isSwitch(name, "Embedding"))
                info.runEmbedded = true;
            else if (isSwitch(name, "Automation"))
                info.runAutomated = true;
            continue;
        }
        if (info.fileName.empty()) {
            info.fileName = argument;
            // A registration switch seen earlier keeps its command: "/Register notes.txt" stays
            // AppRegister, with the file name filled in.
            if (info.shellCommand == FileNew)
                info.shellCommand = FileOpen;
        }
    }
    return info;
}
