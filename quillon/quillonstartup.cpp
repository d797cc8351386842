#include "quillon/quillonstartup.h"

#include "common/temporaryfiles.h"
#include "engine/options.h"
#include "engine/server.h"
#include "platform/programpath.h"
#include "platform/xdgfolders.h"

namespace quillon {

StartupFolders StartupFolders::ForThisProgram() {
    StartupFolders folders;
    platform::programFolder(folders.home);
    const std::string data = platform::xdgBaseFolder(platform::XdgBaseFolder::kData);
    folders.privateFolder = data.empty() ? std::string() : data + "/tolvenix/quillon";
    folders.debugLog = common::temporaryPath("debuglog.txt");
    return folders;
}

bool HasLogSwitch(int argc, const char* const* argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return commandLine.find("/log") != std::string::npos;
}

void StartEngine(tvxengine::Server& engine, const StartupFolders& folders, bool log) {
    if (log)
        engine.SetDebugLogging(folders.debugLog, 2);
    auto options = engine.NewOptions();
    options->SetOptionsHomeDir(folders.home);
    options->SetOptionsPrivateDir(folders.privateFolder);
    options->SetOptionsSeparator(";");
    options->Save();
}

}  // namespace quillon
