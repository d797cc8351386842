// Where the server's log lines go: the program's diagnostic log once it connects a writer
// (plxSetLogWriter), else standard error while TOLVENIX_DEBUG_OUTPUT is set. Lines are written
// only while logging is switched on (plxSetDebugLogging). Process-wide, like the C interface.
#pragma once

#include <string>

namespace plxprot {

class RequestLog {
public:
    using Writer = void (*)(const char* line);

    static void setEnabled(bool enabled);
    static bool enabled();
    static void setWriter(Writer writer);

    // Writes `line` when logging is on; calls to the writer never overlap. Never throws.
    static void write(const std::string& line);

    // Where the status of every answered request goes (plxSetStatusObserver); null for none.
    using StatusObserver = void (*)(const char* target, int status);
    static void setStatusObserver(StatusObserver observer);
    // Hands `target` and `status` to the observer, whether logging is on or not. Never throws.
    static void reportStatus(const std::string& target, int status);
};

}  // namespace plxprot
