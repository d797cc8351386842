#include "velmora/app/velmoraprogram.h"

#include <QApplication>
#include <filesystem>
#include <system_error>

#include "platform/programpath.h"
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
    // The build's own sample while it exists; an installed program finds the one installed with
    // the samples, "<prefix>/share/tolvenix/samples/database/sample.db" beside "<prefix>/bin".
    std::error_code error;
    if (std::filesystem::exists(VELMORA_SAMPLE_DATABASE, error))
        return VELMORA_SAMPLE_DATABASE;
    std::string programFolder;
    if (platform::programFolder(programFolder) == 0) {
        const std::filesystem::path installed = std::filesystem::path(programFolder) / ".." /
                                                "share/tolvenix/samples/database/sample.db";
        if (std::filesystem::exists(installed, error))
            return installed.lexically_normal().string();
    }
    return VELMORA_SAMPLE_DATABASE;
}
