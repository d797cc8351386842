/*
 * Asks isatty() about both streams; one redirected stream makes the answer false.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace platform {

bool isInteractive() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace platform
