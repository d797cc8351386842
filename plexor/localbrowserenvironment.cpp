/*
 * Builds the set of paths and functions through which the browser logic reaches the real system.
 * System() finds the program file, derives the sample folder from it, then binds the launcher, the
 * desktop opener and the local server's functions. Programs it starts are held by one launcher,
 * which every copy of the environment shares.
 */
#include "plexor/localbrowserenvironment.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "common/paths.h"
#include "common/shelllaunch.h"
#include "platform/debugchannel.h"
#include "platform/process.h"
#include "platform/programpath.h"

using namespace common;

namespace {

// Starts programs without waiting for them. Children that have ended are reaped at the next
// start, so that a long session leaves no trail of finished processes behind.
class DetachedLauncher {
public:
    int Launch(const std::string& program, const std::string& workingFolder) {
        std::lock_guard<std::mutex> lock(mutex_);
        ReapEnded();
        platform::ProcessOptions options;
        options.program = program;
        options.workingFolder = workingFolder;
        auto process = std::make_unique<platform::Process>();
        // A process that fails to start is never added to the list; its object is dropped on
        // return and the caller gets the error.
        if (process->start(options) != platform::ProcessStatus::kOk)
            return process->error();
        running_.push_back(std::move(process));
        return 0;
    }

private:
    void ReapEnded() {
        for (auto it = running_.begin(); it != running_.end();) {
            int exitCode = 0;
            // erase() already yields the next element, so the iterator moves on only when the
            // process is still running.
            if ((*it)->tryWait(exitCode))
                it = running_.erase(it);
            else
                ++it;
        }
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<platform::Process>> running_;
};

}  // namespace

// Works on the path text alone and does not check that the folder exists. A relative setting is
// joined to the program's folder and its ".." parts are folded: "/opt/tolvenix/bin" with
// "../share" gives "/opt/tolvenix/share".
std::string LocalBrowserEnvironment::InstalledSampleFolder(const std::string& programFolder) {
    const std::filesystem::path sample(TOLVENIX_INSTALLED_SAMPLE_COLLECTION);
    if (sample.is_absolute())
        return sample.lexically_normal().string();
    return (std::filesystem::path(programFolder) / sample).lexically_normal().string();
}

LocalBrowserEnvironment LocalBrowserEnvironment::System() {
    LocalBrowserEnvironment environment;
    platform::programFilePath(environment.programFileName);
    environment.installedSampleFolder =
        InstalledSampleFolder(folderOfPath(environment.programFileName));
    // std::function needs a copyable target, and the launcher's mutex makes it non-copyable, so
    // the closure holds it through a shared pointer.
    auto launcher = std::make_shared<DetachedLauncher>();
    environment.launchProgram = [launcher](const std::string& program,
                                           const std::string& workingFolder) {
        return launcher->Launch(program, workingFolder);
    };
    environment.openInShell = [](const std::string& url) {
        constexpr int kShowNormal = 1;
        return ShellLaunch2(url.c_str(), kShowNormal) == 0 ? 0 : errno;
    };
    environment.plxStart = &::plxStart;
    environment.plxEnd = &::plxEnd;
    environment.plxSetDebugLogging = &::plxSetDebugLogging;
    environment.plxSetMaxRequestBody = &::plxSetMaxRequestBody;
    environment.plxSetLogWriter = &::plxSetLogWriter;
    environment.sendDebugOutputToJournal = &platform::sendDebugOutputToJournal;
    return environment;
}
