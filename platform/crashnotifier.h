// The message box and the shell "open" of a crash report, started from a signal handler.
//
// prepare() runs ahead of time and builds everything the handler will need: the message-box
// command (a program and its first arguments, given by the program, with the message text
// added as the last argument) and the opener of shellopen.h (TOLVENIX_SHELL_OPEN, else
// xdg-open, looked up along PATH) with the report path as its one argument.
//
// start() forks a process of its own session that no one waits for (the crashing process may
// be gone by the time it is done). That process runs the message-box program, waits for it
// to close, then becomes the opener. start() returns once the message box has closed and the
// opener has started or failed to, as a modal message box would hold the crashing program.
// The programs run with standard input from /dev/null, without our descriptors above 2, with
// every signal unblocked and the crash signals at their default.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The prepared message box and report opener.
class CrashNotifier {
public:
    // Builds the commands. An empty `messageCommand` means no message box. Returns 0, or
    // ENOENT when the message-box program is not found (the report is still opened).
    // Not for signal handlers.
    int prepare(const std::vector<std::string>& messageCommand, const std::string& message,
                const std::string& reportPath);

    // Shows the message, then opens the report, as described above; async-signal-safe.
    void start() const;

private:
    static void runDetached(const CrashNotifier& notifier, int readyPipe);

    std::string messageProgram_;
    std::vector<std::string> messageArguments_;
    std::vector<char*> messageArgv_;
    std::string openProgram_;
    std::vector<std::string> openArguments_;
    std::vector<char*> openArgv_;
};

}  // namespace platform
