/*
 * Readies the engine before any window opens. ForThisProgram gathers the folders, HasLogSwitch
 * reads the command line, and StartEngine applies both, turning on the log before it sets and
 * saves the options.
 */
#include "quillon/quillonstartup.h"

#include <ostream>

#include "engine/options.h"
#include "engine/server.h"
#include "engine/servermessagehandler.h"
#include "platform/programpath.h"
#include "platform/xdgfolders.h"

namespace quillon {

StartupFolders StartupFolders::ForThisProgram() {
    StartupFolders folders;
    platform::programFolder(folders.home);
    const std::string data = platform::xdgBaseFolder(platform::XdgBaseFolder::kData);
    // Without a data folder the private folder stays empty instead of becoming "/tolvenix/quillon"
    // at the root.
    folders.privateFolder = data.empty() ? std::string() : data + "/tolvenix/quillon";
    folders.debugLog = "debuglog.txt";
    return folders;
}

bool HasLogSwitch(int argc, const char* const* argv) {
    std::string commandLine;
    // Starts at 1, so a program path such as "/opt/logs/quillon" does not turn the log on.
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return commandLine.find("/log") != std::string::npos;
}

namespace {

// Keeps the engine's word on why its debug log is not written, which it gives as it starts it.
class LogProblem : public tvxengine::ServerMessageHandler {
public:
    void ReceiveErrorMessage(const std::string& message) override { text = message; }
    std::string text;
};

}  // namespace

void StartEngine(tvxengine::Server& engine, const StartupFolders& folders, bool log,
                 std::ostream& errors) {
    if (log) {
        LogProblem problem;
        tvxengine::ServerMessageHandler* const handler = engine.MessageHandler();
        // The handler is in place only for the next call. It is a local object, so the former one
        // must be back before this block ends, or the engine would keep a pointer to a dead
        // object.
        engine.SetMessageHandler(&problem);
        engine.SetDebugLogging(folders.debugLog, 2);
        engine.SetMessageHandler(handler);
        if (!problem.text.empty())
            errors << "quillon: " << problem.text << std::endl;
    }
    auto options = engine.NewOptions();
    options->SetOptionsHomeDir(folders.home);
    options->SetOptionsPrivateDir(folders.privateFolder);
    options->SetOptionsSeparator(";");
    options->Save();
}

}  // namespace quillon
