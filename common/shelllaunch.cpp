/*
 * Logs the target, hands it to the platform's opener and turns the error number that returns into
 * the errno convention.
 */
#include "common/shelllaunch.h"

#include <cerrno>

#include "common/debuglogfunctions.h"
#include "platform/shellopen.h"

namespace common {

int ShellLaunch2(const char* file, int showCommand) {
    (void)showCommand;
    const char* target = file ? file : "";
    LogText("ShellLaunch2", target);
    int error = platform::shellOpen(target);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

}  // namespace common
