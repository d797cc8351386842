// Child processes started with posix_spawn(3), never through a shell.
//
// The program runs with the argument vector given; a program name without "/" is looked up
// along the caller's PATH (also when the child gets an environment of its own), a relative
// path with "/" is taken from the caller's current folder (not from the child's working
// folder). With pipes, the child's standard input reads from one pipe and its
// standard output and standard error both write to another; without pipes it shares the
// caller's (or, with `errorToOutput` false, standard error stays the caller's). Descriptors
// above 2 are closed in the child, so it inherits nothing else. The child's environment is a
// copy of the caller's, or exactly `exactEnvironment` when that is given; extra environment
// pairs are added to it, replacing variables of the same name. SIGPIPE is back at its default
// in the child even when the caller ignores it; with `defaultSignals` every signal is.
//
// A child may run in a process group of its own, so that cancel() and the time limit reach
// everything it started. Its output can be read piece by piece (readOutput), so that a caller
// passes it on without holding it whole, while its input is fed to it meanwhile.
//
// A child that is not waited for is reaped by the destructor when it has ended by then; one
// still running then stays a zombie until the caller ends.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// What to start and how.
struct ProcessOptions {
    std::string program;
    std::vector<std::string> arguments;  // after argv[0], which is `program`
    std::string workingFolder;           // empty: the caller's current folder
    // "NAME=value" entries: the child's whole environment, nothing of the caller's.
    std::optional<std::vector<std::string>> exactEnvironment;
    std::vector<std::pair<std::string, std::string>> extraEnvironment;
    bool pipes = false;
    bool errorToOutput = true;     // with pipes: standard error goes into the output pipe
    bool ownProcessGroup = false;  // the child leads a new process group
    bool defaultSignals = false;   // every signal at its default disposition in the child
    int pipeSize = 65536;          // asked of the kernel for both pipes; a refusal is not an error
    // How long the child may run, counted from its start; zero: no limit. At the limit the
    // child (its group, with ownProcessGroup) is killed with SIGKILL.
    std::chrono::milliseconds timeLimit{0};
    // A descriptor that becomes readable when the child must be abandoned (for example the
    // read end of a server's stop pipe), or -1. It is polled, never read.
    int cancelFd = -1;
};

enum class ProcessStatus {
    kOk,
    kPipeFailed,   // the pipes could not be made; nothing was started
    kStartFailed,  // posix_spawn failed (no such program, not executable, bad folder, ...)
};

// What a wait for the child's output or its end came to.
enum class ProcessEvent {
    kOutput,     // readOutput: the next piece of output is in `piece`
    kEnded,      // readOutput: the output is closed; waitWithinLimit: the child has exited
    kTimedOut,   // the time limit passed; the child was killed
    kCancelled,  // cancel() was called or the cancel descriptor became readable; child killed
    kFailed,     // a system call failed: error() holds its errno value
};

// One started child and the caller's ends of its pipes.
class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts the child. error() gives the errno value of a failure.
    ProcessStatus start(const ProcessOptions& options);

    // The errno value of the last failure; 0 after success.
    int error() const { return error_; }

    // The child's process id; -1 before a successful start.
    pid_t id() const { return pid_; }

    // With pipes: writes `input` to the child's standard input and then closes it, while
    // reading its output in pieces of at most `pieceSize` bytes until the pipe ends, appending
    // to `output`. Both directions go on together, so a child that writes a lot before reading
    // all of its input cannot stall. A child that stops reading early is not an error: the rest
    // of the input is dropped. Returns 0 or an errno value (ETIMEDOUT at the time limit,
    // ECANCELED after a cancel; the child is then killed).
    int exchange(std::string_view input, std::string& output, size_t pieceSize = 512);

    // With pipes: gives the child `input` to read while its output is read by readOutput. The
    // bytes must stay valid until the output ends; the input is closed once all is written, or
    // dropped when the child closes it. Without input the child's standard input is closed at
    // the first readOutput.
    void setInput(std::string_view input);

    // With pipes: waits for the child's next output, writing its input meanwhile, and puts at
    // most `maxSize` bytes of it into `piece` (replaced). kEnded once the child (and whatever it
    // started) has closed its output; the child may still be running. On kTimedOut and
    // kCancelled the child has been killed; wait() then reaps it.
    ProcessEvent readOutput(std::string& piece, size_t maxSize = 65536);

    // Waits for the child to end within its time limit. kEnded with `exitCode` set as by
    // wait(); on kTimedOut or kCancelled (also when readOutput met them first) the child has
    // been killed and reaped, and `exitCode` is 128 + SIGKILL.
    ProcessEvent waitWithinLimit(int& exitCode);

    // Kills the child (its group, with ownProcessGroup) with SIGKILL unless it has been reaped;
    // a readOutput or waitWithinLimit under way, or the next, reports kCancelled. May be called
    // from any thread (not from a signal handler).
    void cancel();

    // Waits without time limit for the child to end. `exitCode` is its exit status, or
    // 128 + the signal number when a signal ended it. Returns 0 or an errno value.
    int wait(int& exitCode);

    // Like wait() but returns at once: true with `exitCode` set when the child has ended.
    bool tryWait(int& exitCode);

private:
    void closePipes();
    void killChild();
    bool reapIfEnded();
    void writeSomeInput(short events);
    int writeRemainingInput();
    int millisecondsLeft() const;

    pid_t pid_ = -1;
    bool ownGroup_ = false;
    std::mutex reapMutex_;  // cancel() never signals a process id that was reaped meanwhile
    std::atomic<bool> cancelled_{false};
    bool timedOut_ = false;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    int cancelFd_ = -1;
    std::string_view input_;
    bool reaped_ = false;
    int exitCode_ = -1;
    int inputFd_ = -1;   // our end of the child's standard input
    int outputFd_ = -1;  // our end of the child's standard output and error
    bool outputEnded_ = false;
    int error_ = 0;
};

// Finds the program `name` stands for as execvp(3) would: a name with "/" is taken as it is,
// any other is looked up in the folders of `searchPath` (":"-separated; an empty folder is the
// current one; an empty searchPath means "/usr/local/bin:/usr/bin:/bin"), and the first regular
// file there that may be executed is `path`:
//   "sh", "/nothere:/bin"    => 0, "/bin/sh"
//   "./tool" (executable)    => 0, "./tool"
//   "no-such", "/bin"        => ENOENT, ""
// Returns 0, ENOENT, or EACCES for a name with "/" that exists but may not be executed.
int findProgramOnPath(const std::string& name, std::string_view searchPath, std::string& path);

// The same along the caller's PATH.
int findProgramOnPath(const std::string& name, std::string& path);

// Splits a command line into words as a POSIX shell does, but expands nothing:
//   a "b c" 'd e'        => {a, b c, d e}
//   a\ b "x\"y" 'it'\''s' => {a b, x"y, it's}
//   ""  a""b             => {"", ab}
// Blanks (space, tab, line feed) separate words; single quotes keep everything up to the next
// single quote; in double quotes a backslash escapes only $ ` " \ and a line feed; outside
// quotes a backslash escapes any character. A quote left open runs to the end of the text.
std::vector<std::string> splitCommandWords(std::string_view commandLine);

}  // namespace platform
