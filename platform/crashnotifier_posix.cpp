#include "platform/crashnotifier.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"

extern char** environ;

namespace platform {

namespace {

std::vector<char*> pointersTo(std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Makes a child of the crashing process fit to start programs: no signal blocked by the
// handler, no crash signal caught, standard input from /dev/null.
void resetForPrograms() {
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGPIPE, SIGCHLD})
        ::sigaction(signalNumber, &defaultAction, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        if (devNull != STDIN_FILENO)
            ::close(devNull);
    }
}

}  // namespace

int CrashNotifier::prepare(const std::vector<std::string>& messageCommand,
                           const std::string& message, const std::string& reportPath) {
    int result = 0;
    messageProgram_.clear();
    messageArguments_.clear();
    messageArgv_.clear();
    if (!messageCommand.empty()) {
        findProgramOnPath(messageCommand.front(), messageProgram_);
        if (messageProgram_.empty()) {
            result = ENOENT;
        } else {
            messageArguments_ = messageCommand;
            messageArguments_.push_back(message);
            messageArgv_ = pointersTo(messageArguments_);
        }
    }

    const char* chosen = ::getenv("TOLVENIX_SHELL_OPEN");
    std::string opener = chosen && *chosen ? chosen : "xdg-open";
    findProgramOnPath(opener, openProgram_);
    // A target like an option is made a path, so that the opener cannot read it as one.
    std::string target =
        !reportPath.empty() && reportPath.front() == '-' ? "./" + reportPath : reportPath;
    openArguments_ = {opener, target};
    openArgv_ = pointersTo(openArguments_);
    return result;
}

void CrashNotifier::start() const {
    if (messageProgram_.empty() && openProgram_.empty())
        return;
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    pid_t middle = ::_Fork();
    if (middle == 0) {
        ::close(ready[0]);
        ::setsid();
        pid_t detached = ::_Fork();
        if (detached == 0)
            runDetached(*this, ready[1]);
        ::_exit(0);
    }
    ::close(ready[1]);
    if (middle > 0) {
        int status;
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
        // The pipe ends when the detached process has started the opener (execve closed its
        // end) or has given up.
        char byte;
        while (::read(ready[0], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    ::close(ready[0]);
}

void CrashNotifier::runDetached(const CrashNotifier& notifier, int readyPipe) {
    (void)readyPipe;  // closed by execve or _exit
    resetForPrograms();
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (!notifier.messageProgram_.empty()) {
        pid_t box = ::_Fork();
        if (box == 0) {
            ::execve(notifier.messageProgram_.c_str(), notifier.messageArgv_.data(), environ);
            ::_exit(127);
        }
        int status;
        while (box > 0 && ::waitpid(box, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (!notifier.openProgram_.empty())
        ::execve(notifier.openProgram_.c_str(), notifier.openArgv_.data(), environ);
    ::_exit(127);
}

}  // namespace platform
