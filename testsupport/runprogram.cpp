/*
 * Runs a program with fork and exec, joined to the parent by three pipes. One poll loop feeds the
 * input and drains both outputs, because handling them in turn could leave parent and child each
 * waiting on a full pipe. The loop ends when both outputs are closed or the deadline passes; the
 * child is then reaped and its status becomes the exit code.
 */
#include "testsupport/runprogram.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace testsupport {

namespace {

// The -1 marks the stream as finished for the loop and makes poll skip its entry.
void closeIfOpen(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

ProgramResult runProgram(const std::string& program, const ProgramRun& run) {
    ProgramResult result;
    int input[2], output[2], errors[2];
    // Close-on-exec leaves the program just the copies made by dup2. Otherwise it would hold the
    // write end of its own input and never see end of file.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 ||
        ::pipe2(errors, O_CLOEXEC) != 0) {
        result.exitCode = 127;
        return result;
    }

    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    // The pointers lead into argvText, which must not change after this. It is built before fork
    // because allocating memory in the child is not async-signal-safe.
    for (std::string& argument : argvText)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child: only async-signal-safe calls and exec from here, apart from the
        // environment changes, which touch this copy of the process only.
        ::setpgid(0, 0);
        ::dup2(input[0], 0);
        ::dup2(output[1], 1);
        ::dup2(errors[1], 2);
        for (const auto& [name, value] : run.environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        // Removal comes second, so a name in both lists ends up unset.
        for (const std::string& name : run.unsetEnvironment)
            ::unsetenv(name.c_str());
        ::signal(SIGPIPE, SIG_DFL);
        if (!run.workingFolder.empty() && ::chdir(run.workingFolder.c_str()) != 0)
            ::_exit(127);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    ::close(errors[1]);
    if (pid < 0) {
        ::close(input[1]);
        ::close(output[0]);
        ::close(errors[0]);
        result.exitCode = 127;
        return result;
    }
    result.started = true;

    int inputFd = input[1], outputFd = output[0], errorsFd = errors[0];
    ::fcntl(inputFd, F_SETFL, O_NONBLOCK);
    size_t written = 0;
    if (run.input.empty())
        closeIfOpen(inputFd);

    const auto deadline = std::chrono::steady_clock::now() + run.timeout;
    char buffer[65536];
    while (outputFd >= 0 || errorsFd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // The child makes its own group and may not have got that far, hence the second kill
            // by pid alone.
            result.timedOut = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3] = {{outputFd, POLLIN, 0}, {errorsFd, POLLIN, 0}, {inputFd, POLLOUT, 0}};
        // Waiting at most a second keeps the value within int; the loop then works out the time
        // left anew.
        if (::poll(fds, 3, static_cast<int>(std::min<long long>(left.count(), 1000))) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? outputFd : errorsFd;
            std::string& sink = i == 0 ? result.output : result.errors;
            // A hang-up counts too: read then returns what is left, and finally 0, which closes
            // the stream.
            if (fd >= 0 && fds[i].revents != 0) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    sink.append(buffer, static_cast<size_t>(n));
                else if (n == 0 || errno != EINTR)
                    closeIfOpen(fd);
            }
        }
        if (inputFd >= 0 && fds[2].revents != 0) {
            const ssize_t n =
                ::write(inputFd, run.input.data() + written, run.input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            // EAGAIN means the pipe is full, so the rest waits for the next round. Closing after
            // the last byte is what gives the program its end of file.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == run.input.size())
                closeIfOpen(inputFd);
        }
    }
    closeIfOpen(inputFd);
    closeIfOpen(outputFd);
    closeIfOpen(errorsFd);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // SIGKILL, number 9, gives 137.
    result.exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return result;
}

}  // namespace testsupport
