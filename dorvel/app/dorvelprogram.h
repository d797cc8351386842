// The dorvel program's lifetime: the engine started with the program's folders, then the main
// window; the windows go before the engine they use.
#pragma once

#include <memory>

#include "samplekit/samplefolders.h"

class MainForm;

namespace tvxengine {
class Server;
}

class DorvelProgram {
public:
    explicit DorvelProgram(const samplekit::SampleFolders& folders);
    ~DorvelProgram();
    DorvelProgram(const DorvelProgram&) = delete;
    DorvelProgram& operator=(const DorvelProgram&) = delete;

    MainForm& Main() { return *mainForm_; }
    tvxengine::Server& Engine() { return *engine_; }

private:
    std::unique_ptr<tvxengine::Server> engine_;
    std::unique_ptr<MainForm> mainForm_;
};
