#include "plxprot/cgiprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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

// The process groups of the programs that run now; 0 marks a free slot. A fixed table of
// atomics, so that a signal handler may walk it.
constexpr size_t kGroupSlots = 256;
std::atomic<pid_t> gRunningGroups[kGroupSlots];

void listGroup(pid_t group) {
    for (std::atomic<pid_t>& slot : gRunningGroups) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, group)) {
            return;
        }
    }
    // A full table only means that this program is not ended at exit.
}

// Called before the group's leader is reaped, so that a listed id is never a reused one.
void unlistGroup(pid_t group) {
    for (std::atomic<pid_t>& slot : gRunningGroups) {
        pid_t listed = group;
        if (slot.compare_exchange_strong(listed, 0)) {
            return;
        }
    }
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

std::unique_ptr<CgiProcess> CgiProcess::start(const std::string& program,
                                              const std::string& workingFolder,
                                              const std::vector<std::string>& environment,
                                              std::string_view input,
                                              std::chrono::milliseconds timeLimit, int cancelFd,
                                              int& error) {
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    if (!makePipe(toChild)) {
        error = errno;
        return nullptr;
    }
    if (!makePipe(fromChild)) {
        error = errno;
        closeOnce(toChild[0]);
        closeOnce(toChild[1]);
        return nullptr;
    }
    pid_t pid = -1;
    error = spawnProgram(program, workingFolder, environment, toChild[0], fromChild[1], pid);
    closeOnce(toChild[0]);
    closeOnce(fromChild[1]);
    if (error != 0) {
        closeOnce(toChild[1]);
        closeOnce(fromChild[0]);
        return nullptr;
    }
    listGroup(pid);
    fcntl(toChild[1], F_SETFL, fcntl(toChild[1], F_GETFL) | O_NONBLOCK);
    fcntl(fromChild[0], F_SETFL, fcntl(fromChild[0], F_GETFL) | O_NONBLOCK);
    if (input.empty()) {
        closeOnce(toChild[1]);
    }
    return std::unique_ptr<CgiProcess>(
        new CgiProcess(pid, toChild[1], fromChild[0], input, Clock::now() + timeLimit, cancelFd));
}

CgiProcess::CgiProcess(pid_t pid, int writeFd, int readFd, std::string_view input,
                       Clock::time_point deadline, int cancelFd)
    : pid_(pid),
      writeFd_(writeFd),
      readFd_(readFd),
      input_(input),
      deadline_(deadline),
      cancelFd_(cancelFd) {}

CgiProcess::~CgiProcess() {
    closeOnce(writeFd_);
    closeOnce(readFd_);
    // The output is complete; give the program the rest of its time to exit.
    bool exited = false;
    while (ended_) {
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR)) {
            exited = true;
            break;
        }
        if (millisecondsUntil(deadline_) == 0 || isReadable(cancelFd_)) {
            break;
        }
        usleep(2000);
    }
    if (!exited) {
        killGroup(pid_);
        unlistGroup(pid_);
        waitForExit(pid_);
    } else {
        // Reaped already: what it started may still run in its group.
        unlistGroup(pid_);
    }
}

CgiProcess::ReadResult CgiProcess::read(std::string& output, size_t most) {
    if (ended_) {
        return ReadResult::End;
    }
    while (true) {
        pollfd entries[3];
        nfds_t count = 0;
        entries[count++] = pollfd{readFd_, POLLIN, 0};
        int writeIndex = -1;
        if (writeFd_ >= 0) {
            writeIndex = static_cast<int>(count);
            entries[count++] = pollfd{writeFd_, POLLOUT, 0};
        }
        int cancelIndex = -1;
        if (cancelFd_ >= 0) {
            cancelIndex = static_cast<int>(count);
            entries[count++] = pollfd{cancelFd_, POLLIN, 0};
        }
        int timeout = millisecondsUntil(deadline_);
        if (timeout == 0) {
            return ReadResult::TimedOut;
        }
        int ready = poll(entries, count, timeout);
        if (ready < 0 && errno != EINTR) {
            return ReadResult::TimedOut;
        }
        if (ready <= 0) {
            continue;
        }
        if (cancelIndex >= 0 && entries[cancelIndex].revents != 0) {
            return ReadResult::Cancelled;
        }
        if (writeIndex >= 0 && entries[writeIndex].revents != 0) {
            ssize_t sent = write(writeFd_, input_.data() + written_, input_.size() - written_);
            if (sent > 0) {
                written_ += static_cast<size_t>(sent);
            }
            // A program that exits without reading its input gets no more of it.
            if (written_ == input_.size() || (sent < 0 && errno != EAGAIN && errno != EINTR)) {
                closeOnce(writeFd_);
            }
        }
        if (entries[0].revents != 0) {
            const size_t before = output.size();
            output.resize(before + most);
            ssize_t got = ::read(readFd_, output.data() + before, most);
            output.resize(before + (got > 0 ? static_cast<size_t>(got) : 0));
            if (got > 0) {
                return ReadResult::Data;
            }
            if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                closeOnce(readFd_);
                closeOnce(writeFd_);
                ended_ = true;
                return ReadResult::End;
            }
        }
    }
}

void CgiProcess::endAllRunning() noexcept {
    for (std::atomic<pid_t>& slot : gRunningGroups) {
        pid_t group = slot.load();
        if (group > 0) {
            kill(-group, SIGKILL);
        }
    }
}

}  // namespace plxprot
