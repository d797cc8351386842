// VelmoraProgram: what the velmora program does from start to end, for main() and the window
// tests: the engine with its folders and its debug log (debuglog.txt in the user's private
// temporary folder), then the main dialog; the engine lasts until the main dialog has gone.
#pragma once

#include <memory>
#include <string>

#include "engine/server.h"
#include "samplekit/samplefolders.h"
#include "velmora/app/sampleadodatasource.h"

class CMainDialog;

class VelmoraProgram {
public:
    // The Qt application must exist. `prompt` chooses the database to index; the program
    // passes the connection dialog (DialogPrompt).
    VelmoraProgram(const samplekit::SampleFolders& folders, ConnectionPrompt prompt);
    ~VelmoraProgram();
    VelmoraProgram(const VelmoraProgram&) = delete;
    VelmoraProgram& operator=(const VelmoraProgram&) = delete;

    // The connection dialog, with `sqliteFile` as its SQLite file.
    static ConnectionPrompt DialogPrompt(const std::string& sqliteFile);
    // The sample database the connection dialog offers first, for the running program
    // (SampleDatabaseOf its platform::installationPrefix).
    static std::string SampleDatabase();
    // The sample database of a program of the installation under `installationPrefix`:
    // "<prefix>/share/tolvenix/samples/database/sample.db"; for a program of a build tree (an
    // empty prefix) the one this build made.
    static std::string SampleDatabaseOf(const std::string& installationPrefix);

    tvxengine::Server& Engine() { return *engine_; }
    CMainDialog* MainDialog() const { return mainDialog_.get(); }

private:
    std::unique_ptr<tvxengine::Server> engine_;
    std::unique_ptr<CMainDialog> mainDialog_;
};
