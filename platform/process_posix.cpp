#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace platform {

namespace {

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int exitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

std::string absoluteProgram(const std::string& program) {
    if (program.empty() || program.front() == '/')
        return program;
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return program;
    return std::string(folder) + "/" + program;
}

// The caller's environment with `extra` added, each replacing a variable of its name.
std::vector<std::string> mergedEnvironment(
    const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        std::string_view name = text.substr(0, text.find('='));
        bool replaced = std::any_of(extra.begin(), extra.end(),
                                    [&](const auto& pair) { return pair.first == name; });
        if (!replaced)
            entries.emplace_back(text);
    }
    for (const auto& [name, value] : extra)
        entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Keeps SIGPIPE from ending the caller while it writes to a pipe whose reader is gone; a
// SIGPIPE raised meanwhile is taken back before the mask is restored.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&pipeSet_);
        sigaddset(&pipeSet_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSet_, &oldMask_);
    }
    ~SigpipeGuard() {
        if (!wasPending_) {
            struct timespec zero = {0, 0};
            while (sigtimedwait(&pipeSet_, nullptr, &zero) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t pipeSet_;
    sigset_t oldMask_;
    bool wasPending_ = false;
};

}  // namespace

Process::~Process() {
    closePipes();
    int ignored;
    if (pid_ > 0 && !reaped_)
        tryWait(ignored);
}

void Process::closePipes() {
    closeFd(inputFd_);
    closeFd(outputFd_);
}

ProcessStatus Process::start(const ProcessOptions& options) {
    error_ = 0;
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (options.pipes) {
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            error_ = errno;
            for (int fd : {input[0], input[1], output[0], output[1]}) {
                if (fd >= 0)
                    ::close(fd);
            }
            return ProcessStatus::kPipeFailed;
        }
        ::fcntl(input[1], F_SETPIPE_SZ, options.pipeSize);
        ::fcntl(output[0], F_SETPIPE_SZ, options.pipeSize);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.pipes) {
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!options.workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    bool searchPath = options.program.find('/') == std::string::npos;
    std::string program = searchPath ? options.program : absoluteProgram(options.program);
    std::vector<std::string> argumentTexts{options.program};
    argumentTexts.insert(argumentTexts.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv = pointersTo(argumentTexts);
    std::vector<std::string> environmentTexts;
    std::vector<char*> envp;
    if (!options.extraEnvironment.empty()) {
        environmentTexts = mergedEnvironment(options.extraEnvironment);
        envp = pointersTo(environmentTexts);
    }
    char** childEnvironment = envp.empty() ? environ : envp.data();

    pid_t pid = -1;
    int result = searchPath ? ::posix_spawnp(&pid, program.c_str(), &actions, &attributes,
                                             argv.data(), childEnvironment)
                            : ::posix_spawn(&pid, program.c_str(), &actions, &attributes,
                                            argv.data(), childEnvironment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (options.pipes) {
        ::close(input[0]);
        ::close(output[1]);
    }
    if (result != 0) {
        error_ = result;
        if (options.pipes) {
            ::close(input[1]);
            ::close(output[0]);
        }
        return ProcessStatus::kStartFailed;
    }
    closePipes();
    pid_ = pid;
    reaped_ = false;
    exitCode_ = -1;
    if (options.pipes) {
        inputFd_ = input[1];
        outputFd_ = output[0];
    }
    return ProcessStatus::kOk;
}

int Process::exchange(std::string_view input, std::string& output, size_t pieceSize) {
    if (outputFd_ < 0 || pieceSize == 0)
        return EINVAL;
    SigpipeGuard guard;
    if (input.empty())
        closeFd(inputFd_);
    std::string piece(pieceSize, '\0');
    while (outputFd_ >= 0 || inputFd_ >= 0) {
        struct pollfd fds[2];
        nfds_t count = 0;
        if (outputFd_ >= 0)
            fds[count++] = {outputFd_, POLLIN, 0};
        if (inputFd_ >= 0)
            fds[count++] = {inputFd_, POLLOUT, 0};
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == outputFd_) {
                ssize_t n = ::read(outputFd_, piece.data(), pieceSize);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return errno;
                if (n == 0) {
                    closeFd(outputFd_);
                } else {
                    output.append(piece.data(), static_cast<size_t>(n));
                }
            } else {
                ssize_t n = (fds[i].revents & POLLERR) ? -1
                                                       : ::write(inputFd_, input.data(),
                                                                 std::min(pieceSize, input.size()));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    // The child closed its input: the rest is not wanted.
                    input = {};
                } else {
                    input.remove_prefix(static_cast<size_t>(n));
                }
                if (input.empty())
                    closeFd(inputFd_);
            }
        }
    }
    return 0;
}

int Process::wait(int& exitCode) {
    if (pid_ <= 0)
        return ECHILD;
    while (!reaped_) {
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_) {
            reaped_ = true;
            exitCode_ = exitCodeOf(status);
        } else if (errno != EINTR) {
            return errno;
        }
    }
    exitCode = exitCode_;
    return 0;
}

bool Process::tryWait(int& exitCode) {
    if (pid_ <= 0)
        return false;
    if (!reaped_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_)
            return false;
        reaped_ = true;
        exitCode_ = exitCodeOf(status);
    }
    exitCode = exitCode_;
    return true;
}

std::vector<std::string> splitCommandWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        if (c == '\\' && i + 1 < line.size() && line[i + 1] == '\n') {
            ++i;  // a line continuation joins the lines
            continue;
        }
        inWord = true;
        if (c == '\'') {
            size_t close = line.find('\'', i + 1);
            if (close == std::string_view::npos)
                close = line.size();
            word.append(line.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size() &&
                    std::string_view("$`\"\\\n").find(line[i + 1]) != std::string_view::npos) {
                    ++i;
                    if (line[i] == '\n')
                        continue;
                }
                word.push_back(line[i]);
            }
        } else if (c == '\\' && i + 1 < line.size()) {
            word.push_back(line[++i]);
        } else {
            word.push_back(c);
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

}  // namespace platform
