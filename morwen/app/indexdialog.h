// IndexDialog: builds an index synchronously; the engine reports progress through the dialog's
// status callbacks, which also let the stop buttons' clicks through.
//
// The index is replaced only by a finished new one (samplekit::IndexRunGuard): a run that makes
// the index anew where one lies does not start without a folder of documents it can read, and
// either stop then leaves the index as it was. A run that went to its end with errors (a file or
// folder the engine could not read, a document it could not index) says so instead of "Done".
#pragma once

#include <QDialog>
#include <memory>

#include "engine/jobstatushandler.h"
#include "samplekit/indexrunguard.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tvxengine {
class Server;
}

namespace morwen {

class IndexDialog : public QDialog, public tvxengine::JobStatusHandler {
    Q_OBJECT
public:
    explicit IndexDialog(tvxengine::Server& engine, QWidget* parent = nullptr);

    // The job's callbacks.
    void ReceiveFileInfo(const std::string& file, int percent) override;
    void ReceiveProgress(int percent) override;
    void ReceiveStep(int step) override;
    int CheckForAbort() override;

    bool Busy() const { return busy_; }

public slots:
    // Every close attempt saves the fields; none closes the dialog while a job runs.
    void reject() override;

private slots:
    void handleIndex();

private:
    void SaveSettings() const;

    void RunIndex();

    tvxengine::Server& engine_;
    // The guard of the run in progress, or of the last one.
    std::unique_ptr<samplekit::IndexRunGuard> guard_;
    bool busy_ = false;
    QLineEdit* indexPath_ = nullptr;
    QCheckBox* create_ = nullptr;
    QCheckBox* add_ = nullptr;
    QCheckBox* removeDeleted_ = nullptr;
    QCheckBox* compress_ = nullptr;
    QCheckBox* allowConcurrentAccess_ = nullptr;
    QLineEdit* dirToIndex_ = nullptr;
    QPlainTextEdit* includeFilters_ = nullptr;
    QPlainTextEdit* excludeFilters_ = nullptr;
    QLineEdit* storedFields_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLineEdit* status_ = nullptr;
    QPushButton* indexButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* stopImmediatelyButton_ = nullptr;
};

}  // namespace morwen
