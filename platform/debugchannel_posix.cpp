#include "platform/debugchannel.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace platform {

bool debugChannelEnabled() {
    const char* value = ::getenv("TOLVENIX_DEBUG_OUTPUT");
    return value && *value && ::strcmp(value, "0") != 0;
}

void debugOutput(std::string_view text) {
    if (!debugChannelEnabled())
        return;
    while (!text.empty()) {
        ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // nowhere to report a failing debug channel
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace platform
