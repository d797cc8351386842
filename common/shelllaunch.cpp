#include "common/shelllaunch.h"

#include <cerrno>

#include "platform/shellopen.h"

int ShellLaunch2(const char* file, int showCommand) {
    (void)showCommand;
    const char* target = file ? file : "";
    // Diagnostic log: the line "ShellLaunch2" with the file belongs here, written through the
    // program's current log (LogText("ShellLaunch2", target)) once DDebugLog is built into the
    // library.
    int error = platform::shellOpen(target);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}
