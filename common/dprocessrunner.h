// DProcessRunner: starts a program, optionally feeding its standard input and collecting its
// output through pipes, optionally waiting for it (see platform/process.h).
//
// On Linux the program path is used as given: no extension is added. The arguments text is
// split into words as a shell splits them, but no shell runs and nothing is expanded:
//   program "/srv/cgi-bin/search", arguments "-q 'two words' x"
//     => argv {"/srv/cgi-bin/search", "-q", "two words", "x"}
// The working folder starts as the folder of the running program. Extra environment pairs
// (UTF-8) are converted to the system code page and added to a copy of the environment; without
// them the child inherits the environment unchanged. The hidden flag has no effect on Linux,
// where a started program opens no console window of its own.
//
// run() returns 0 or -1. systemError() is -2 when the pipes could not be made (nothing was
// started), the errno value of a failed start, and 0 after a successful one. exitCode() is -1
// until the program's end is known; a program ended by a signal gives 128 + the signal number.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/dstring.h"

namespace platform {
class Process;
}

namespace common {

class DProcessRunner {
public:
    static constexpr int kPipeError = -2;
    static constexpr size_t kPieceSize = 512;
    static constexpr int kPipeSize = 65536;

    explicit DProcessRunner(std::string programPath, std::string arguments = std::string());
    ~DProcessRunner();
    DProcessRunner(const DProcessRunner&) = delete;
    DProcessRunner& operator=(const DProcessRunner&) = delete;

    void setArguments(std::string arguments) { arguments_ = std::move(arguments); }
    void setWorkingFolder(std::string folder) { workingFolder_ = std::move(folder); }
    // Adds an environment pair for the child; a later pair of the same name wins.
    void addEnvironment(std::string name, std::string value);
    void setHidden(bool hidden) { hidden_ = hidden; }

    // Starts the program without pipes; with `wait`, waits for it to end.
    int run(bool wait);

    // Starts the program with pipes: writes `input` to its standard input in pieces of at most
    // 512 bytes and closes it, while reading its standard output and standard error in pieces
    // of 512 bytes until they end, into `output` (replaced). With `wait`, then waits for it.
    int run(bool wait, std::string_view input, DString& output);

    // Waits for a program started without waiting. Returns 0 or -1.
    int waitForExit();

    const std::string& programPath() const { return programPath_; }
    const std::string& arguments() const { return arguments_; }
    const std::string& workingFolder() const { return workingFolder_; }
    bool hidden() const { return hidden_; }
    // The text form of the start, for logs: the path in double quotes, a space, the arguments.
    std::string commandLine() const;
    // The argument vector the program receives, argv[0] first.
    std::vector<std::string> argumentVector() const;
    bool started() const { return started_; }
    int systemError() const { return systemError_; }
    int processId() const { return processId_; }
    int exitCode() const { return exitCode_; }

private:
    int start(bool wait, bool pipes, std::string_view input, DString* output);

    std::string programPath_;
    std::string arguments_;
    std::string workingFolder_;
    std::vector<std::pair<std::string, std::string>> environment_;
    bool hidden_ = false;
    bool started_ = false;
    int systemError_ = 0;
    int processId_ = 0;
    int exitCode_ = -1;
    std::unique_ptr<platform::Process> process_;
};

}  // namespace common
