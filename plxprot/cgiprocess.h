// Runs one cgi-bin program to completion: the request body goes to its standard input, its
// standard output is collected, and it is killed when it overruns its time limit or when the
// server stops.
//
// On POSIX the program is started with posix_spawn directly, never through a shell, with no
// arguments beyond its own name, in `workingFolder`, with exactly `environment`, in a process
// group of its own (so that a kill reaches what it started), with default signal dispositions
// and no descriptor of the server's open beyond 0, 1 and 2. Standard error is the server's.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace plxprot {

class CgiProcess {
public:
    enum class Outcome {
        Finished,     // the program closed its output; `output` is complete
        TimedOut,     // killed at the time limit before its output was complete
        Cancelled,    // killed because `cancelFd` became readable (the server is stopping)
        StartFailed,  // could not be started; `error` holds the errno value
    };

    struct Result {
        Outcome outcome = Outcome::StartFailed;
        std::string output;
        int error = 0;
    };

    // Runs `program` (an absolute path). `cancelFd` is a descriptor that becomes readable when
    // the run must be abandoned, or -1.
    static Result run(const std::string& program, const std::string& workingFolder,
                      const std::vector<std::string>& environment, std::string_view input,
                      std::chrono::milliseconds timeLimit, int cancelFd);
};

}  // namespace plxprot
