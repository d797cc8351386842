/*
 * Ties the engine and the main window to one object's lifetime.
 */
#include "dorvel/app/dorvelprogram.h"

#include "dorvel/app/mainform.h"
#include "dorvel/dorveljobs.h"
#include "engine/server.h"

DorvelProgram::DorvelProgram(const samplekit::SampleFolders& folders)
    : engine_(std::make_unique<tvxengine::Server>()) {
    dorvel::StartEngine(*engine_, folders);
    mainForm_ = std::make_unique<MainForm>(*engine_, folders);
    mainForm_->show();
}

DorvelProgram::~DorvelProgram() {
    // Explicit resets let Shutdown run after the window is gone but before the engine is
    // destroyed.
    mainForm_.reset();
    engine_->Shutdown();
    engine_.reset();
}
