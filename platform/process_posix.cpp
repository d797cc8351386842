/*
 * Starts a child with posix_spawn, moves its input and output through one poll loop, and reaps it.
 * start() sets the state the later calls share: process id, pipe ends, deadline and cancel flag.
 * readOutput() writes input and reads output in turn, exchange() repeats it until the output ends,
 * and waitWithinLimit() applies the same cancel and deadline checks to the exit. Killing and
 * reaping both take reapMutex_, so a signal cannot hit a process id that was reaped. The free
 * functions at the end look programs up along a path and split command lines.
 */
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/scopedfd.h"

extern char** environ;

namespace platform {

namespace {

constexpr size_t kPiece = 65536;  // most written to a child's input at once
constexpr int kEndPollMilliseconds = 5;

// Sets the variable to -1, so closing the same end again does nothing; several paths here rely on
// that.
void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// An exit status of 3 gives 3; death by SIGKILL (9) gives 137.
int exitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// The child changes folder before it executes the program, so a relative path must be made
// absolute here: "./tool" in /srv becomes "/srv/./tool". If getcwd fails, the path is passed on as
// it is.
std::string absoluteProgram(const std::string& program) {
    if (program.empty() || program.front() == '/')
        return program;
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return program;
    return std::string(folder) + "/" + program;
}

// `base` ("NAME=value" entries) with `extra` added, each replacing a variable of its name.
std::vector<std::string> mergedEnvironment(
    const std::vector<std::string>& base,
    const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> entries;
    for (const std::string& text : base) {
        // An entry without "=" counts as a name as a whole, since substr then takes the full text.
        std::string_view name = std::string_view(text).substr(0, text.find('='));
        bool replaced = std::any_of(extra.begin(), extra.end(),
                                    [&](const auto& pair) { return pair.first == name; });
        if (!replaced)
            entries.push_back(text);
    }
    // {A=1, B=2} with the extra pair (A, 3) becomes {B=2, A=3}.
    for (const auto& [name, value] : extra)
        entries.push_back(name + "=" + value);
    return entries;
}

std::vector<std::string> callerEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

// A pipe whose two ends are above 2 and close on exec. An end that came out as 0, 1 or 2 (when
// the caller runs with a standard stream closed) would be dup2'ed onto itself in the child,
// which keeps its close-on-exec flag, and so the child would start without it.
int makePipe(int ends[2]) {
    int raw[2];
    if (::pipe2(raw, O_CLOEXEC) != 0)
        return errno;
    int error = 0;
    for (int i = 0; i < 2; ++i) {
        ends[i] = raw[i];
        if (raw[i] <= 2) {
            // With standard input closed, pipe2 may return 0 and 3; the 0 is then duplicated to
            // the lowest free number from 3 up, and the original closed.
            ends[i] = ::fcntl(raw[i], F_DUPFD_CLOEXEC, 3);
            // The first error is kept and the loop goes on, so that both entries of `ends` are set
            // before the cleanup below.
            if (ends[i] < 0 && error == 0)
                error = errno;
            ::close(raw[i]);
        }
    }
    if (error != 0) {
        closeFd(ends[0]);
        closeFd(ends[1]);
    }
    return error;
}

// A write larger than the free space of a pipe would block even after poll reported it writable;
// non-blocking, it takes what fits. The child's ends are separate open file descriptions and stay
// blocking.
void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Looks without waiting. A hang-up counts as well, so closing the write end of a stop pipe has the
// same effect as writing to it.
bool isReadable(int fd) {
    if (fd < 0)
        return false;
    struct pollfd entry = {fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

// The regular file test is needed because the execute permission of a folder means that it may be
// searched.
bool isExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The pointers lead into `texts`, which must outlive them and stay unchanged; the final null ends
// the list as exec expects.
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
        // A SIGPIPE that was pending before the guard is not from our writes, so the destructor
        // must leave it for the caller.
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSet_, &oldMask_);
    }
    ~SigpipeGuard() {
        if (!wasPending_) {
            struct timespec zero = {0, 0};
            // With a zero timeout sigtimedwait fails at once when no SIGPIPE is pending, which
            // ends the loop.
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

// tryWait does not block, so a child that is still running is left running; it sees the end of its
// input because the pipes are closed first.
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

// Works on local descriptors until the spawn has succeeded. After a failure the members, apart
// from error_, still describe the former child.
ProcessStatus Process::start(const ProcessOptions& options) {
    error_ = 0;
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (options.pipes) {
        error_ = makePipe(input);
        if (error_ == 0)
            error_ = makePipe(output);
        if (error_ != 0) {
            for (int* fd : {&input[0], &input[1], &output[0], &output[1]})
                closeFd(*fd);
            return ProcessStatus::kPipeFailed;
        }
        ::fcntl(input[1], F_SETPIPE_SZ, options.pipeSize);
        ::fcntl(output[0], F_SETPIPE_SZ, options.pipeSize);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.pipes) {
        // The actions run in the child in the order they are added. dup2 gives copies without the
        // close-on-exec flag, so these survive the exec.
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        if (options.errorToOutput)
            posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    }
    // Must come after the dup2 actions, whose sources are pipe ends above 2 and would be gone
    // otherwise.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!options.workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    // Blocked signals stay blocked across an exec, so the child gets an empty mask. The attribute
    // keeps a copy, which leaves `signals` free for the next use.
    posix_spawnattr_setsigmask(&attributes, &signals);
    if (options.defaultSignals)
        sigfillset(&signals);
    else
        sigaddset(&signals, SIGPIPE);
    // Ignored signals stay ignored across an exec, while caught ones return to their default;
    // hence the explicit reset.
    posix_spawnattr_setsigdefault(&attributes, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.ownProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 means a new group whose id equals the child's process id, which is what
        // killChild relies on when it signals -pid_.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);

    bool searchPath = options.program.find('/') == std::string::npos;
    std::string program = searchPath ? options.program : absoluteProgram(options.program);
    // argv[0] stays as the caller wrote it, even when the path to execute was made absolute.
    std::vector<std::string> argumentTexts{options.program};
    argumentTexts.insert(argumentTexts.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv = pointersTo(argumentTexts);
    std::vector<std::string> environmentTexts;
    std::vector<char*> envp;
    if (options.exactEnvironment || !options.extraEnvironment.empty()) {
        environmentTexts = mergedEnvironment(
            options.exactEnvironment ? *options.exactEnvironment : callerEnvironment(),
            options.extraEnvironment);
        envp = pointersTo(environmentTexts);
    }
    // An exact environment without entries still yields one null pointer in envp, so the child
    // then starts with no variables rather than with the caller's.
    char** childEnvironment = envp.empty() ? environ : envp.data();

    pid_t pid = -1;
    int result = searchPath ? ::posix_spawnp(&pid, program.c_str(), &actions, &attributes,
                                             argv.data(), childEnvironment)
                            : ::posix_spawn(&pid, program.c_str(), &actions, &attributes,
                                            argv.data(), childEnvironment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (options.pipes) {
        // The caller must give up the child's ends: while it held output[1], its own reads would
        // never meet the end of output, and while it held input[0], a child that went away would
        // go unnoticed.
        closeFd(input[0]);
        closeFd(output[1]);
    }
    if (result != 0) {
        // posix_spawn returns the error number itself instead of setting errno.
        error_ = result;
        closeFd(input[1]);
        closeFd(output[0]);
        return ProcessStatus::kStartFailed;
    }
    closePipes();
    {
        // cancel() may run in another thread, so the new id and its reaped state must change
        // together.
        std::lock_guard<std::mutex> lock(reapMutex_);
        pid_ = pid;
        reaped_ = false;
    }
    exitCode_ = -1;
    ownGroup_ = options.ownProcessGroup;
    cancelled_ = false;
    timedOut_ = false;
    cancelFd_ = options.cancelFd;
    // The steady clock keeps the limit independent of changes to the system time; max() stands for
    // no limit.
    deadline_ = options.timeLimit.count() > 0 ? std::chrono::steady_clock::now() + options.timeLimit
                                              : std::chrono::steady_clock::time_point::max();
    input_ = {};
    outputEnded_ = false;
    if (options.pipes) {
        inputFd_ = input[1];
        outputFd_ = output[0];
        setNonBlocking(inputFd_);
        setNonBlocking(outputFd_);
    }
    return ProcessStatus::kOk;
}

// The result suits poll: -1 waits without limit, and 0 means the deadline has passed. Rounding up
// matters: 0.3 ms left gives 1, so the child is not killed early. A wait cut to INT_MAX just leads
// to another round.
int Process::millisecondsLeft() const {
    if (deadline_ == std::chrono::steady_clock::time_point::max())
        return -1;
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), INT_MAX));
}

void Process::killChild() {
    std::lock_guard<std::mutex> lock(reapMutex_);
    if (pid_ <= 0 || reaped_)
        return;
    // The child is signalled by its own id too, which still reaches it if it has moved to another
    // group.
    if (ownGroup_)
        ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
}

// The flag is set before the kill: the child's death closes its output and wakes readOutput, which
// must then find the flag and report kCancelled instead of kEnded.
void Process::cancel() {
    cancelled_ = true;
    killChild();
}

// Just keeps the view; readOutput does the writing. It has to be called before the first
// readOutput, which closes the child's input when there is nothing to write.
void Process::setInput(std::string_view input) {
    input_ = input;
}

ProcessEvent Process::readOutput(std::string& piece, size_t maxSize) {
    piece.clear();
    // Without pipes outputFd_ is -1 and outputEnded_ false, which is refused. After the end of
    // output outputEnded_ is true, and further calls repeat kEnded.
    if (pid_ <= 0 || maxSize == 0 || (outputFd_ < 0 && !outputEnded_)) {
        error_ = EINVAL;
        return ProcessEvent::kFailed;
    }
    if (outputFd_ < 0)
        return ProcessEvent::kEnded;
    SigpipeGuard guard;
    // A child that reads to the end of its input would otherwise wait forever.
    if (input_.empty())
        closeFd(inputFd_);
    for (;;) {
        if (cancelled_ || isReadable(cancelFd_)) {
            // The flag stays set, so a following waitWithinLimit reports the cancel even if the
            // descriptor is no longer readable.
            cancelled_ = true;
            killChild();
            return ProcessEvent::kCancelled;
        }
        int timeout = millisecondsLeft();
        if (timeout == 0) {
            timedOut_ = true;
            killChild();
            return ProcessEvent::kTimedOut;
        }
        struct pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = {outputFd_, POLLIN, 0};
        // The output is entry 0 and the input, when still open, entry 1. The cancel entry needs no
        // index: it just ends the poll, and the top of the loop tests that descriptor again.
        nfds_t inputIndex = count;
        if (inputFd_ >= 0)
            fds[count++] = {inputFd_, POLLOUT, 0};
        if (cancelFd_ >= 0)
            fds[count++] = {cancelFd_, POLLIN, 0};
        int ready = ::poll(fds, count, timeout);
        if (ready < 0 && errno != EINTR) {
            error_ = errno;
            return ProcessEvent::kFailed;
        }
        // After a timeout or a signal the loop starts over, where the cancel state and the time
        // left are worked out anew.
        if (ready <= 0 || cancelled_)
            continue;
        if (inputFd_ >= 0 && fds[inputIndex].revents != 0) {
            writeSomeInput(fds[inputIndex].revents);
        }
        // A hang-up is handled by reading as well: read first returns what is left in the pipe and
        // then 0.
        if (fds[0].revents != 0) {
            piece.resize(maxSize);
            ssize_t n = ::read(outputFd_, piece.data(), maxSize);
            if (n > 0) {
                piece.resize(static_cast<size_t>(n));
                return ProcessEvent::kOutput;
            }
            piece.clear();
            if (n == 0) {
                // The input end stays open here, because exchange() may still have input for a
                // child that closed its output first.
                closeFd(outputFd_);
                outputEnded_ = true;
                return ProcessEvent::kEnded;
            }
            if (errno != EAGAIN && errno != EINTR) {
                error_ = errno;
                return ProcessEvent::kFailed;
            }
        }
    }
}

// Writes one piece and moves input_ past it. With 100000 bytes and an empty pipe of 65536, the
// first call writes 65536 and leaves 34464 for later rounds.
void Process::writeSomeInput(short events) {
    ssize_t n = 0;
    // POLLERR on the write end of a pipe means that no reader is left, so a write would merely
    // raise SIGPIPE.
    if (!(events & POLLERR)) {
        n = ::write(inputFd_, input_.data(), std::min(input_.size(), kPiece));
        if (n > 0)
            input_.remove_prefix(static_cast<size_t>(n));
    }
    // A child that closed its input does not want the rest.
    if ((events & POLLERR) || (n < 0 && errno != EAGAIN && errno != EINTR))
        input_ = {};
    // Closing is how the child learns that its input is complete.
    if (input_.empty())
        closeFd(inputFd_);
}

// writeSomeInput closes inputFd_ when all is written or the child has closed its end, and that
// ends the loop; both cases count as success.
int Process::writeRemainingInput() {
    SigpipeGuard guard;
    while (inputFd_ >= 0 && !input_.empty()) {
        struct pollfd entry = {inputFd_, POLLOUT, 0};
        if (::poll(&entry, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        writeSomeInput(entry.revents);
    }
    closeFd(inputFd_);
    return 0;
}

// Does not reap the child: a wait call is still needed for the exit code. Output received before a
// timeout, cancel or failure stays in `output`.
int Process::exchange(std::string_view input, std::string& output, size_t pieceSize) {
    if (outputFd_ < 0 || pieceSize == 0)
        return EINVAL;
    setInput(input);
    std::string piece;
    for (;;) {
        switch (readOutput(piece, pieceSize)) {
            case ProcessEvent::kOutput:
                output += piece;
                break;
            case ProcessEvent::kEnded:
                // A child may still read after closing its output.
                return writeRemainingInput();
            case ProcessEvent::kTimedOut:
                return ETIMEDOUT;
            case ProcessEvent::kCancelled:
                return ECANCELED;
            case ProcessEvent::kFailed:
                return error_;
        }
    }
}

// waitpid and the change of reaped_ share one lock with killChild. Until waitpid succeeds, an
// ended child keeps its id as a zombie, so a signal sent under the lock cannot reach another
// process.
bool Process::reapIfEnded() {
    std::lock_guard<std::mutex> lock(reapMutex_);
    if (reaped_)
        return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_)
        return false;
    reaped_ = true;
    exitCode_ = exitCodeOf(status);
    return true;
}

int Process::wait(int& exitCode) {
    if (pid_ <= 0)
        return ECHILD;
    // The child is waited for without being reaped, and reaped under the lock, so that
    // cancel() never signals a process id the system has handed out again.
    while (!reapIfEnded()) {
        siginfo_t info;
        // WNOWAIT leaves the child to be reaped by the next reapIfEnded. The lock is not held
        // during this wait, so cancel() can get in and kill.
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 &&
            errno != EINTR)
            return errno;
    }
    // The code is stored at reaping, so later calls return it again.
    exitCode = exitCode_;
    return 0;
}

bool Process::tryWait(int& exitCode) {
    if (pid_ <= 0 || !reapIfEnded())
        return false;
    exitCode = exitCode_;
    return true;
}

ProcessEvent Process::waitWithinLimit(int& exitCode) {
    if (pid_ <= 0) {
        error_ = ECHILD;
        return ProcessEvent::kFailed;
    }
    // A process descriptor becomes readable when the process ends, so one poll can watch for the
    // exit and the cancel descriptor together.
    ScopedFd ended(reaped_ ? -1 : static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    for (;;) {
        if (cancelled_ || isReadable(cancelFd_)) {
            cancelled_ = true;
            killChild();
            wait(exitCode);
            return ProcessEvent::kCancelled;
        }
        // timedOut_ may have been set by an earlier readOutput; the exit of the killed child is
        // then reported as the timeout it was.
        if (tryWait(exitCode))
            return timedOut_ ? ProcessEvent::kTimedOut : ProcessEvent::kEnded;
        int timeout = millisecondsLeft();
        if (timeout == 0) {
            timedOut_ = true;
            killChild();
            wait(exitCode);
            return ProcessEvent::kTimedOut;
        }
        // Without a process descriptor (old kernels) the end is looked for every few ms.
        struct pollfd fds[2];
        nfds_t count = 0;
        if (ended.valid())
            fds[count++] = {ended.get(), POLLIN, 0};
        if (cancelFd_ >= 0)
            fds[count++] = {cancelFd_, POLLIN, 0};
        // With 200 ms left or no limit the poll lasts 5 ms, with 3 ms left it lasts 3. If there is
        // no descriptor to watch, poll simply sleeps.
        if (!ended.valid())
            timeout = timeout < 0 ? kEndPollMilliseconds : std::min(timeout, kEndPollMilliseconds);
        if (::poll(fds, count, timeout) < 0 && errno != EINTR) {
            error_ = errno;
            return ProcessEvent::kFailed;
        }
    }
}

int findProgramOnPath(const std::string& name, std::string_view searchPath, std::string& path) {
    path.clear();
    if (name.empty())
        return ENOENT;
    if (name.find('/') != std::string::npos) {
        if (isExecutableFile(name)) {
            path = name;
            return 0;
        }
        // A name that exists but is a folder gives EACCES too.
        return ::access(name.c_str(), F_OK) == 0 ? EACCES : ENOENT;
    }
    std::string_view folders = searchPath.empty() ? "/usr/local/bin:/usr/bin:/bin" : searchPath;
    // For "sh" in "/nothere:/bin" the first round tries "/nothere/sh" and drops 9 characters; the
    // second finds no ":", takes the rest and tries "/bin/sh". A file that may not be executed is
    // passed over.
    for (;;) {
        size_t end = folders.find(':');
        std::string_view folder = folders.substr(0, end);
        std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/" + name;
        if (isExecutableFile(candidate)) {
            path = std::move(candidate);
            return 0;
        }
        if (end == std::string_view::npos)
            return ENOENT;
        folders.remove_prefix(end + 1);
    }
}

int findProgramOnPath(const std::string& name, std::string& path) {
    const char* searchPath = ::getenv("PATH");
    // An unset PATH is treated like an empty one and leads to the default folders.
    return findProgramOnPath(name, searchPath ? searchPath : "", path);
}

std::vector<std::string> splitCommandWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from `word` so that "" yields an empty word, while a run of blanks yields none.
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(std::move(word));
            // A moved-from string has no specified content, so it must be cleared before reuse.
            word.clear();
            inWord = false;
            continue;
        }
        // Tested before inWord is set, so a continuation between blanks does not create an empty
        // word.
        if (c == '\\' && i + 1 < line.size() && line[i + 1] == '\n') {
            ++i;  // a line continuation joins the lines
            continue;
        }
        inWord = true;
        if (c == '\'') {
            // For 'd e' at i = 0 the closing quote is at 4, so 3 characters are taken and i lands
            // on the quote, which the loop then steps over.
            size_t close = line.find('\'', i + 1);
            if (close == std::string_view::npos)
                close = line.size();
            word.append(line.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // A backslash before another character is kept: "a\b" in double quotes stays a\b.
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
            // A backslash that is the last character of the line also lands here and stands for
            // itself.
            word.push_back(c);
        }
    }
    // The last word has no blank after it to complete it.
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

}  // namespace platform
