// CIndexDialog: "Index ADO Data Source". Builds an index of every row of the database the
// connection prompt names, showing the job's steps and documents in Status; the stop buttons
// ask the job to stop, keeping what was indexed or not. The dialog cannot be closed while the
// job runs: a close then stops the job at once and closes the dialog when it has ended.
//
// The index is replaced only by a finished new one (samplekit::IndexRunGuard): no run starts
// when the prompt is cancelled or the database cannot be opened, and a run that would replace
// an index is undone when it is stopped, when the database stops answering before its last row
// or when it holds no row at all; Status then says why the index is unchanged (a damaged
// database: "The database file is damaged: ...; the index is unchanged."). A run that finished
// without the tables this user may not read says so instead of "Done".
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "engine/jobstatushandler.h"
#include "samplekit/indexrunguard.h"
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
    void RunIndex();

    tvxengine::Server& engine_;
    ConnectionPrompt prompt_;
    QLineEdit* indexPath_;
    QLineEdit* storedFields_;
    QLabel* status_;
    QPushButton* indexButton_;
    QPushButton* closeButton_;
    QPushButton* stopButton_;
    QPushButton* stopImmediatelyButton_;
    // The run in progress: its guard and its source (null between runs).
    std::unique_ptr<samplekit::IndexRunGuard> guard_;
    SampleAdoDataSource* source_ = nullptr;
    bool busy_ = false;
    bool closeRequested_ = false;
};
