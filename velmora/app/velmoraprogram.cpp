#include "velmora/app/velmoraprogram.h"

#include <QApplication>

#include "velmora/app/cconnectiondialog.h"
#include "velmora/app/cmaindialog.h"

namespace {

bool HasLogSwitch(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).find("/log") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

VelmoraProgram::VelmoraProgram(int argc, const char* const* argv,
                               const samplekit::SampleFolders& folders, ConnectionPrompt prompt)
    : engine_(std::make_unique<tvxengine::Server>()) {
    engine_->SetHomeDir(folders.program);
    engine_->SetPrivateDir(folders.data);
    engine_->SetDebugLogName(folders.debugLog);
    if (HasLogSwitch(argc, argv))
        engine_->SetDebugLogging(folders.debugLog, 2);
    engine_->Initialize();
    mainDialog_ = std::make_unique<CMainDialog>(*engine_, folders.defaultIndex, std::move(prompt));
    mainDialog_->show();
}

VelmoraProgram::~VelmoraProgram() {
    // The windows go before the engine they use.
    mainDialog_.reset();
    engine_.reset();
}

ConnectionPrompt VelmoraProgram::DialogPrompt(const std::string& sqliteFile) {
    return [sqliteFile](const std::string& nameToOpen) {
        return CConnectionDialog::Ask(nameToOpen.empty() ? sqliteFile : nameToOpen,
                                      QApplication::activeWindow());
    };
}

std::string VelmoraProgram::SampleDatabase() {
    return VELMORA_SAMPLE_DATABASE;
}
