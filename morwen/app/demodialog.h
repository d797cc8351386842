// DemoDialog, morwen's main dialog: the engine's version, initialising and shutting it down,
// and the index, search and options dialogs. It is the engine's message handler: the engine's
// error, information and question messages appear as message boxes.
#pragma once

#include <QDialog>
#include <memory>

#include "engine/serverfactory.h"
#include "engine/servermessagehandler.h"
#include "morwen/app/fileopener.h"
#include "samplekit/privatetempfolder.h"
#include "samplekit/samplefolders.h"

class QLineEdit;
class QPushButton;

namespace tvxengine {
class Server;
}

namespace morwen {

// The engine's Server with the function that destroys it.
using EngineHandle = std::unique_ptr<tvxengine::Server, tvxDeleteServerFunction>;

class DemoDialog : public QDialog, public tvxengine::ServerMessageHandler {
    Q_OBJECT
public:
    // Takes the engine (not null), starts its logs in the user's data folder and enables the
    // job buttons when it is initialised. The engine is shut down and destroyed with the dialog.
    explicit DemoDialog(EngineHandle engine, QWidget* parent = nullptr);
    ~DemoDialog() override;

    tvxengine::Server& Engine() { return *engine_; }
    const samplekit::SampleFolders& Folders() const { return folders_; }
    // How the search dialogs it opens open converted files.
    void SetFileOpener(FileOpener opener) { opener_ = std::move(opener); }

    // The engine's messages.
    void ReceiveErrorMessage(const std::string& message) override;
    void ReceiveInfoMessage(const std::string& message) override;
    bool ReceiveQuestion(const std::string& message) override;

private slots:
    void handleVersion();
    void handleInitialize();
    void handleIndex();
    void handleSearch();
    void handleOptions();

private:
    void UpdateButtons();

    EngineHandle engine_;
    samplekit::SampleFolders folders_;
    samplekit::PrivateTempFolder viewFolder_{"morwen-view-"};
    FileOpener opener_ = OpenWithDesktop;
    QLineEdit* version_ = nullptr;
    QLineEdit* initStatus_ = nullptr;
    QPushButton* indexButton_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* optionsButton_ = nullptr;
};

}  // namespace morwen
