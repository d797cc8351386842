#include "quillon/app/quillonprogram.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <iostream>

#include "quillon/app/cmainwindow.h"

void QuillonProgram::PrepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web engine's sandbox refuses to run as root; an administrator's session runs
    // without it.
    if (QFileInfo(QStringLiteral("/proc/self")).ownerId() == 0 &&
        !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QuillonProgram::QuillonProgram(int argc, const char* const* argv,
                               const quillon::StartupFolders& folders)
    : engine_(std::make_unique<tvxengine::Server>()) {
    quillon::StartEngine(*engine_, folders, quillon::HasLogSwitch(argc, argv), std::cerr);
    mainWindow_ = std::make_unique<CMainWindow>(*engine_);
    mainWindow_->show();
}

QuillonProgram::~QuillonProgram() {
    // The windows go before the engine they use.
    mainWindow_.reset();
    engine_.reset();
}
