#include "plxprot/cgiprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace plxprot {

namespace {

using Clock = std::chrono::steady_clock;

// Closes a descriptor once; -1 means already closed.
void closeOnce(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// A pipe whose two ends are both above 2 and close on exec, so that a concurrent spawn does
// not inherit them and the child's dup2 onto 0 and 1 always clears that flag.
bool makePipe(int ends[2]) {
    int raw[2];
    if (pipe2(raw, O_CLOEXEC) != 0) {
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (raw[i] > 2) {
            ends[i] = raw[i];
            continue;
        }
        ends[i] = fcntl(raw[i], F_DUPFD_CLOEXEC, 3);
        close(raw[i]);
    }
    if (ends[0] < 0 || ends[1] < 0) {
        closeOnce(ends[0]);
        closeOnce(ends[1]);
        return false;
    }
    return true;
}

int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

bool isReadable(int fd) {
    if (fd < 0) {
        return false;
    }
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 0) > 0;
}

void killGroup(pid_t pid) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
}

pid_t waitForExit(pid_t pid) {
    int status = 0;
    pid_t done;
    do {
        done = waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    return done;
}

int spawnProgram(const std::string& program, const std::string& workingFolder,
                 const std::vector<std::string>& environment, int stdinFd, int stdoutFd,
                 pid_t& pid) {
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    // The HTTP library ignores SIGPIPE in the server; a program must not inherit that.
    posix_spawnattr_setsigdefault(&attributes, &allSignals);

    int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error;
}

}  // namespace

CgiProcess::Result CgiProcess::run(const std::string& program, const std::string& workingFolder,
                                   const std::vector<std::string>& environment,
                                   std::string_view input, std::chrono::milliseconds timeLimit,
                                   int cancelFd) {
    Result result;
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    if (!makePipe(toChild)) {
        result.error = errno;
        return result;
    }
    if (!makePipe(fromChild)) {
        result.error = errno;
        closeOnce(toChild[0]);
        closeOnce(toChild[1]);
        return result;
    }

    pid_t pid = -1;
    int error = spawnProgram(program, workingFolder, environment, toChild[0], fromChild[1], pid);
    closeOnce(toChild[0]);
    closeOnce(fromChild[1]);
    if (error != 0) {
        closeOnce(toChild[1]);
        closeOnce(fromChild[0]);
        result.error = error;
        return result;
    }

    int writeFd = toChild[1];
    int readFd = fromChild[0];
    fcntl(writeFd, F_SETFL, fcntl(writeFd, F_GETFL) | O_NONBLOCK);
    fcntl(readFd, F_SETFL, fcntl(readFd, F_GETFL) | O_NONBLOCK);
    size_t written = 0;
    if (input.empty()) {
        closeOnce(writeFd);
    }

    const Clock::time_point deadline = Clock::now() + timeLimit;
    result.outcome = Outcome::TimedOut;
    char buffer[65536];
    while (readFd >= 0) {
        pollfd entries[3];
        nfds_t count = 0;
        entries[count++] = pollfd{readFd, POLLIN, 0};
        int writeIndex = -1;
        if (writeFd >= 0) {
            writeIndex = static_cast<int>(count);
            entries[count++] = pollfd{writeFd, POLLOUT, 0};
        }
        int cancelIndex = -1;
        if (cancelFd >= 0) {
            cancelIndex = static_cast<int>(count);
            entries[count++] = pollfd{cancelFd, POLLIN, 0};
        }
        int timeout = millisecondsUntil(deadline);
        if (timeout == 0) {
            break;
        }
        int ready = poll(entries, count, timeout);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready <= 0) {
            continue;
        }
        if (cancelIndex >= 0 && entries[cancelIndex].revents != 0) {
            result.outcome = Outcome::Cancelled;
            break;
        }
        if (writeIndex >= 0 && entries[writeIndex].revents != 0) {
            ssize_t sent = write(writeFd, input.data() + written, input.size() - written);
            if (sent > 0) {
                written += static_cast<size_t>(sent);
            }
            // A program that exits without reading its input gets no more of it.
            if (written == input.size() || (sent < 0 && errno != EAGAIN && errno != EINTR)) {
                closeOnce(writeFd);
            }
        }
        if (entries[0].revents != 0) {
            ssize_t got = read(readFd, buffer, sizeof buffer);
            if (got > 0) {
                result.output.append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                closeOnce(readFd);
                result.outcome = Outcome::Finished;
            }
        }
    }
    closeOnce(writeFd);
    closeOnce(readFd);

    // The output is complete; give the program the rest of its time to exit.
    if (result.outcome == Outcome::Finished) {
        while (true) {
            int status = 0;
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid || (done < 0 && errno != EINTR)) {
                return result;
            }
            if (millisecondsUntil(deadline) == 0 || isReadable(cancelFd)) {
                break;
            }
            usleep(2000);
        }
    }
    killGroup(pid);
    waitForExit(pid);
    if (result.outcome != Outcome::Finished) {
        result.output.clear();
    }
    return result;
}

}  // namespace plxprot
