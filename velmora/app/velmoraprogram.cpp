#include "velmora/app/velmoraprogram.h"

#include <QApplication>
#include <filesystem>

#include "platform/privatemodule.h"
#include "velmora/app/cconnectiondialog.h"
#include "velmora/app/cmaindialog.h"

VelmoraProgram::VelmoraProgram(const samplekit::SampleFolders& folders, ConnectionPrompt prompt)
    : engine_(std::make_unique<tvxengine::Server>()) {
    engine_->SetHomeDir(folders.program);
    engine_->SetPrivateDir(folders.data);
    // Naming the log starts it.
    engine_->SetDebugLogName(folders.debugLog);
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
    return SampleDatabaseOf(platform::installationPrefix());
}

std::string VelmoraProgram::SampleDatabaseOf(const std::string& installationPrefix) {
    // An installed program takes the sample installed with it, whatever build tree made it; the
    // path the build compiled in is only for a program run from the build tree.
    if (installationPrefix.empty())
        return VELMORA_SAMPLE_DATABASE;
    return (std::filesystem::path(installationPrefix) / "share/tolvenix/samples/database/sample.db")
        .lexically_normal()
        .string();
}
