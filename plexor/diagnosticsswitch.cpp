/*
 * Scans the arguments after the program name and stops at the first diagnostics switch.
 */
#include "plexor/diagnosticsswitch.h"

#include "plexor/cplxcommandlineinfo.h"

bool HasDiagnosticsSwitch(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!CplxCommandLineInfo::IsSwitch(argument))
            continue;
        // A lone "-" has the terminating null here, so it matches neither letter.
        if (argument[1] == 'L' || argument[1] == 'l')
            return true;
    }
    return false;
}
