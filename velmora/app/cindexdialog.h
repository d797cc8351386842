// CIndexDialog: "Index ADO Data Source". Builds an index of every row of the database the
// connection prompt names, showing the job's steps and documents in Status; the stop buttons
// ask the job to stop, keeping what was indexed or not. The dialog cannot be closed while the
// job runs: a close then stops the job at once and closes the dialog when it has ended.
#pragma once

#include <QDialog>
#include <string>

#include "engine/jobstatushandler.h"
#include "velmora/app/sampleadodatasource.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tvxengine {
class Server;
}

class CIndexDialog : public QDialog, public tvxengine::JobStatusHandler {
    Q_OBJECT
public:
    // `defaultIndex` is the index path when none is saved; `prompt` chooses the database.
    CIndexDialog(tvxengine::Server& engine, const std::string& defaultIndex,
                 ConnectionPrompt prompt, QWidget* parent = nullptr);

    bool Busy() const { return busy_; }

    void ReceiveFileInfo(const std::string& file, int percent) override;
    void ReceiveStep(int step) override;
    int CheckForAbort() override;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void handleIndex();
    void handleStop();
    void handleStopImmediately();

private:
    void SetRunning(bool running);

    tvxengine::Server& engine_;
    ConnectionPrompt prompt_;
    QLineEdit* indexPath_;
    QLineEdit* storedFields_;
    QLabel* status_;
    QPushButton* indexButton_;
    QPushButton* closeButton_;
    QPushButton* stopButton_;
    QPushButton* stopImmediatelyButton_;
    bool stopRequested_ = false;
    bool stopImmediatelyRequested_ = false;
    bool busy_ = false;
    bool closeRequested_ = false;
};
