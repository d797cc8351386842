#include "plxprot/cgiprocess.h"

#include <signal.h>

#include <atomic>

namespace plxprot {

namespace {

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

void unlistGroup(pid_t group) {
    for (std::atomic<pid_t>& slot : gRunningGroups) {
        pid_t listed = group;
        if (slot.compare_exchange_strong(listed, 0)) {
            return;
        }
    }
}

}  // namespace

std::unique_ptr<CgiProcess> CgiProcess::start(const std::string& program,
                                              const std::string& workingFolder,
                                              const std::vector<std::string>& environment,
                                              std::string_view input,
                                              std::chrono::milliseconds timeLimit, int cancelFd,
                                              int& error) {
    platform::ProcessOptions options;
    options.program = program;
    options.workingFolder = workingFolder;
    options.exactEnvironment = environment;
    options.pipes = true;
    options.errorToOutput = false;
    options.ownProcessGroup = true;
    // The server ignores SIGPIPE and may block stop signals; a program inherits neither.
    options.defaultSignals = true;
    options.timeLimit = timeLimit.count() > 0 ? timeLimit : std::chrono::milliseconds(1);
    options.cancelFd = cancelFd;
    std::unique_ptr<CgiProcess> started(new CgiProcess);
    if (started->process_.start(options) != platform::ProcessStatus::kOk) {
        error = started->process_.error();
        return nullptr;
    }
    error = 0;
    listGroup(started->process_.id());
    started->process_.setInput(input);
    return started;
}

CgiProcess::~CgiProcess() {
    // The output is complete: the program has the rest of its time to exit, and what it left
    // running in its group stays. Otherwise its group is killed.
    if (!ended_) {
        process_.cancel();
    }
    int exitCode = 0;
    process_.waitWithinLimit(exitCode);
    unlistGroup(process_.id());
}

CgiProcess::ReadResult CgiProcess::read(std::string& output, size_t most) {
    if (ended_) {
        return ReadResult::End;
    }
    std::string piece;
    switch (process_.readOutput(piece, most)) {
        case platform::ProcessEvent::kOutput:
            output += piece;
            return ReadResult::Data;
        case platform::ProcessEvent::kEnded:
            ended_ = true;
            return ReadResult::End;
        case platform::ProcessEvent::kCancelled:
            return ReadResult::Cancelled;
        case platform::ProcessEvent::kTimedOut:
        case platform::ProcessEvent::kFailed:
            break;
    }
    return ReadResult::TimedOut;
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
