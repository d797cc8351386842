/*
 * Finds the opener program, then forks twice and runs it with the target as its one argument. The
 * middle process exits at once, so the caller reaps that one and the opener is adopted by another
 * process. A close-on-exec pipe carries back the errno of a failed second fork or execv; its end
 * without data means the program runs.
 */
#include "platform/shellopen.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/process.h"

namespace platform {

namespace {

// In the forked children only async-signal-safe calls are made.
void reportAndExit(int errorFd, int error, int status) {
    ssize_t ignored = ::write(errorFd, &error, sizeof error);
    (void)ignored;
    ::_exit(status);
}

}  // namespace

int shellOpen(const std::string& target) {
    const char* chosen = ::getenv("TOLVENIX_SHELL_OPEN");
    std::string name = chosen && *chosen ? chosen : "xdg-open";
    std::string program;
    // The lookup and the building of strings may allocate, so they come before the fork.
    if (int error = findProgramOnPath(name, program))
        return error;
    std::string argument = !target.empty() && target.front() == '-' ? "./" + target : target;
    std::vector<char*> argv = {name.data(), argument.data(), nullptr};

    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        return errno;
    pid_t middle = ::fork();
    if (middle < 0) {
        int error = errno;
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        return error;
    }
    if (middle == 0) {
        ::setsid();
        pid_t opener = ::fork();
        if (opener < 0)
            reportAndExit(errorPipe[1], errno, 1);
        if (opener == 0) {
            // The signal mask and ignored signals survive execv, so the opener would otherwise
            // inherit a blocked signal or an ignored SIGPIPE.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            struct sigaction defaultAction = {};
            defaultAction.sa_handler = SIG_DFL;
            ::sigaction(SIGPIPE, &defaultAction, nullptr);
            int devNull = ::open("/dev/null", O_RDONLY);
            // With standard input closed, open() returns 0 and /dev/null is already in place;
            // closing it here would undo that.
            if (devNull > 0) {
                ::dup2(devNull, STDIN_FILENO);
                ::close(devNull);
            }
            ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            ::execv(program.c_str(), argv.data());
            // Reached only when execv fails. close_range has marked the descriptors close-on-exec
            // but not closed them, so the pipe can still carry errno.
            reportAndExit(errorPipe[1], errno, 127);
        }
        ::_exit(0);
    }
    ::close(errorPipe[1]);
    // The parent's write end is closed by now; while it stayed open, the read below would never
    // see the end of the pipe.
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe ends without a word when execv succeeded (it closed the opener's copy).
    int error = 0;
    ssize_t n;
    while ((n = ::read(errorPipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(errorPipe[0]);
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace platform
