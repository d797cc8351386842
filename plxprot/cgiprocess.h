// One running cgi-bin program: the request body goes to its standard input while its standard
// output is read piece by piece, and it is killed when it overruns its time limit, when the
// server stops, or when the object is destroyed before its output ended.
//
// The program is started by platform::Process, never through a shell, with no arguments
// beyond its own name, in `workingFolder`, with exactly `environment`, in a process group of
// its own (so that a kill reaches what it started), with default signal dispositions and no
// descriptor of the server's open beyond 0, 1 and 2. Standard error is the server's.
//
// Every running program's group is listed process-wide, so that endAllRunning() can end them
// all when the process ends, also from a signal handler.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace plxprot {

class CgiProcess {
public:
    enum class ReadResult {
        Data,       // bytes were added
        End,        // the program closed its output; nothing more comes
        TimedOut,   // killed at the time limit
        Cancelled,  // killed because the cancel descriptor became readable (the server stops)
    };

    // Starts `program` (an absolute path). `input` is written to its standard input and must
    // stay valid while the object lives. `cancelFd` becomes readable when the run must be
    // abandoned, or is -1. Null, with `error` set to the errno value, when it cannot start.
    static std::unique_ptr<CgiProcess> start(const std::string& program,
                                             const std::string& workingFolder,
                                             const std::vector<std::string>& environment,
                                             std::string_view input,
                                             std::chrono::milliseconds timeLimit, int cancelFd,
                                             int& error);

    // Kills the program's group unless its output ended and it exits within its time limit,
    // and reaps it.
    ~CgiProcess();
    CgiProcess(const CgiProcess&) = delete;
    CgiProcess& operator=(const CgiProcess&) = delete;

    // Waits for output (feeding the input meanwhile) and appends what came, at most `most`
    // bytes, to `output`.
    ReadResult read(std::string& output, size_t most);

    // Sends SIGKILL to the process group of every program that runs in this process. Safe in
    // a signal handler; never throws.
    static void endAllRunning() noexcept;

private:
    CgiProcess() = default;

    platform::Process process_;
    bool ended_ = false;  // the output ended
};

}  // namespace plxprot
