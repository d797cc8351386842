#include "platform/shellopen.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Finds `name` as execvp would, but before forking, where looking up is still allowed.
int findProgram(const std::string& name, std::string& path) {
    if (name.find('/') != std::string::npos) {
        path = name;
        return isExecutableFile(path) ? 0 : (::access(path.c_str(), F_OK) == 0 ? EACCES : ENOENT);
    }
    const char* search = ::getenv("PATH");
    std::string folders = search && *search ? search : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? end : end - start);
        path = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (isExecutableFile(path))
            return 0;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    path.clear();
    return ENOENT;
}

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
    if (int error = findProgram(name, program))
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
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            struct sigaction defaultAction = {};
            defaultAction.sa_handler = SIG_DFL;
            ::sigaction(SIGPIPE, &defaultAction, nullptr);
            int devNull = ::open("/dev/null", O_RDONLY);
            if (devNull > 0) {
                ::dup2(devNull, STDIN_FILENO);
                ::close(devNull);
            }
            ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            ::execv(program.c_str(), argv.data());
            reportAndExit(errorPipe[1], errno, 127);
        }
        ::_exit(0);
    }
    ::close(errorPipe[1]);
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
