// InitializeDlg: the engine's folders, debug log and test messages, and its Initialize and
// Shutdown.
#pragma once

#include <QDialog>

#include "samplekit/samplefolders.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tvxengine {
class Server;
}

namespace morwen {

class InitializeDialog : public QDialog {
    Q_OBJECT
public:
    // The home folder starts as the program's folder, the private folder and the debug log in
    // the user's data folder.
    InitializeDialog(tvxengine::Server& engine, const samplekit::SampleFolders& folders,
                     QWidget* parent = nullptr);

private slots:
    void handleInitialize();
    void handleShutdown();

private:
    void UpdateButtons();

    tvxengine::Server& engine_;
    QLineEdit* homeDir_ = nullptr;
    QLineEdit* privateDir_ = nullptr;
    QLineEdit* debugLogName_ = nullptr;
    QCheckBox* sendTestError_ = nullptr;
    QCheckBox* sendTestQuestion_ = nullptr;
    QCheckBox* sendTestInfo_ = nullptr;
    QPushButton* initializeButton_ = nullptr;
    QPushButton* shutdownButton_ = nullptr;
    QPlainTextEdit* initStatus_ = nullptr;
};

}  // namespace morwen
