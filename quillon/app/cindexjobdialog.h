// CIndexJobDialog: what the index and merge dialogs share: an index job run on the engine's
// thread and polled every 100 ms by a timer, a progress bar, the status box, the two stop
// buttons, and a close refused while the job runs (the fields are saved in every case).
#pragma once

#include <QDialog>
#include <memory>

#include "engine/indexjob.h"
#include "engine/server.h"
#include "quillon/indexjobrunner.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

class CIndexJobDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPollMilliseconds = 100;

    bool Busy() const { return runner_.Busy(); }

public slots:
    // Closing goes through closeEvent, whatever asks for it.
    void reject() override;

protected:
    CIndexJobDialog(tvxengine::Server& engine, QWidget* parent);

    // Makes the shared controls; the subclass lays them out.
    void CreateSharedControls(const QString& stopText, QPushButton* startButton);
    // Starts `job` and the polling.
    void StartJob(std::unique_ptr<tvxengine::IndexJob> job);
    // Each poll while the job runs, and once at its end.
    virtual void ShowProgress(const quillon::IndexProgress& progress) = 0;
    // Writes the dialog's fields to the settings store.
    virtual void SaveFields() = 0;

    void closeEvent(QCloseEvent* event) override;

    tvxengine::Server& engine_;
    QProgressBar* progressBar_ = nullptr;
    QLineEdit* status_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* stopImmediatelyButton_ = nullptr;

private slots:
    void handlePoll();

private:
    void SetBusy(bool busy);

    quillon::IndexJobRunner runner_;
    QTimer* pollTimer_ = nullptr;
};
