#include "plexor/diagnosticsswitch.h"

bool HasDiagnosticsSwitch(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr || (argument[0] != '/' && argument[0] != '-'))
            continue;
        if (argument[1] == 'L' || argument[1] == 'l')
            return true;
    }
    return false;
}
