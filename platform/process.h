// Child processes started with posix_spawn(3), never through a shell.
//
// The program runs with the argument vector given; a program name without "/" is looked up
// along PATH, a relative path with "/" is taken from the caller's current folder (not from the
// child's working folder). With pipes, the child's standard input reads from one pipe and its
// standard output and standard error both write to another; without pipes it shares the
// caller's. Descriptors above 2 are closed in the child, so it inherits nothing else. Extra
// environment pairs are added to a copy of the caller's environment, replacing variables of the
// same name. SIGPIPE is back at its default in the child even when the caller ignores it.
//
// A child that is not waited for is reaped by the destructor when it has ended by then; one
// still running then stays a zombie until the caller ends.
#pragma once

#include <sys/types.h>

#include <cstddef>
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
    std::vector<std::pair<std::string, std::string>> extraEnvironment;
    bool pipes = false;
    int pipeSize = 65536;  // asked of the kernel for both pipes; a refusal is not an error
};

enum class ProcessStatus {
    kOk,
    kPipeFailed,   // the pipes could not be made; nothing was started
    kStartFailed,  // posix_spawn failed (no such program, not executable, bad folder, ...)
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

    // With pipes: writes `input` to the child's standard input in pieces of at most `pieceSize`
    // bytes and then closes it, while reading its output in pieces of `pieceSize` bytes until
    // the pipe ends, appending to `output`. Both directions go on together, so a child that
    // writes a lot before reading all of its input cannot stall. A child that stops reading
    // early is not an error: the rest of the input is dropped. Returns 0 or an errno value.
    int exchange(std::string_view input, std::string& output, size_t pieceSize = 512);

    // Waits without time limit for the child to end. `exitCode` is its exit status, or
    // 128 + the signal number when a signal ended it. Returns 0 or an errno value.
    int wait(int& exitCode);

    // Like wait() but returns at once: true with `exitCode` set when the child has ended.
    bool tryWait(int& exitCode);

private:
    void closePipes();

    pid_t pid_ = -1;
    bool reaped_ = false;
    int exitCode_ = -1;
    int inputFd_ = -1;   // our end of the child's standard input
    int outputFd_ = -1;  // our end of the child's standard output and error
    int error_ = 0;
};

// Splits a command line into words as a POSIX shell does, but expands nothing:
//   a "b c" 'd e'        => {a, b c, d e}
//   a\ b "x\"y" 'it'\''s' => {a b, x"y, it's}
//   ""  a""b             => {"", ab}
// Blanks (space, tab, line feed) separate words; single quotes keep everything up to the next
// single quote; in double quotes a backslash escapes only $ ` " \ and a line feed; outside
// quotes a backslash escapes any character. A quote left open runs to the end of the text.
std::vector<std::string> splitCommandWords(std::string_view commandLine);

}  // namespace platform
