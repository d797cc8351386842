// QuillonProgram: what the quillon program does from start to end, for main() and the window
// tests: the web engine's process settings, the engine set up for the program's life, and the
// main window.
#pragma once

#include <memory>

#include "engine/server.h"
#include "quillon/quillonstartup.h"

class CMainWindow;

class QuillonProgram {
public:
    // Before the Qt application is made: the settings the web engine needs.
    static void PrepareWebEngine();

    // Sets the engine up (its log when the command line holds "/log") and shows the main
    // window. The Qt application must exist.
    QuillonProgram(
        int argc, const char* const* argv,
        const quillon::StartupFolders& folders = quillon::StartupFolders::ForThisProgram());
    ~QuillonProgram();
    QuillonProgram(const QuillonProgram&) = delete;
    QuillonProgram& operator=(const QuillonProgram&) = delete;

    tvxengine::Server& Engine() { return *engine_; }
    CMainWindow* MainWindow() const { return mainWindow_.get(); }

private:
    std::unique_ptr<tvxengine::Server> engine_;
    std::unique_ptr<CMainWindow> mainWindow_;
};
