// IndexForm, "Data Source Indexing Sample": indexes the files of one folder through a
// FolderDataSource into a new index, showing the job's status callbacks in `Status`.
//
// The job runs synchronously on the window thread: the engine calls the window's callbacks
// during Execute, and ReceiveFileInfo and CheckForAbort let Qt handle pending events, so the
// stop buttons and a close work while it runs. A close while the job runs is refused; it asks
// the job to stop at once, and the window closes itself when Execute returns. The window is
// deleted when it closes.
//
// The index is replaced only by a finished new one (samplekit::IndexRunGuard): a run over an
// index is undone when it is stopped or when the folder gives no file, and any run is undone
// when a file cannot be handed out; Status then says why the index is unchanged. A run that
// went to its end with errors of the engine (a document it could not index) says so instead
// of "Done".
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "engine/jobstatushandler.h"
#include "samplekit/indexrunguard.h"
#include "samplekit/samplefolders.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dorvel {
class FolderDataSource;
}

namespace tvxengine {
class Server;
}

class IndexForm : public QDialog, public tvxengine::JobStatusHandler {
    Q_OBJECT
public:
    IndexForm(tvxengine::Server& engine, samplekit::SampleFolders folders, QWidget* parent);

    bool Busy() const { return busy_; }

    void ReceiveFileInfo(const std::string& file, int percent) override;
    void ReceiveStep(int step) override;
    int CheckForAbort() override;

public slots:
    // Escape closes the window the same way as its close button.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void handleIndexClicked();
    void handleStopClicked();
    void handleStopImmediatelyClicked();

private:
    void RunIndex();
    void SetRunning(bool running);
    void SaveFields();

    tvxengine::Server& engine_;
    samplekit::SampleFolders folders_;
    QLineEdit* folderToIndex_ = nullptr;
    QLineEdit* indexPath_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* indexButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* stopImmediatelyButton_ = nullptr;
    // The run in progress: its guard and its source (null between runs).
    std::unique_ptr<samplekit::IndexRunGuard> guard_;
    dorvel::FolderDataSource* source_ = nullptr;
    bool busy_ = false;
    bool closeRequested_ = false;
};
