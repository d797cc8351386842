/*
 * Runs one index job at a time for a modeless dialog and keeps the buttons in step with it.
 * StartJob hands the job to the runner and starts the timer; each tick passes the runner's
 * progress to the subclass, and the tick that finds the job done stops the timer and frees the
 * buttons. A subclass must call CreateSharedControls before it starts a job, because the controls
 * and the timer are null until then.
 */
#include "quillon/app/cindexjobdialog.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <utility>

#include "plexor/app/qtentryguard.h"

CIndexJobDialog::CIndexJobDialog(tvxengine::Server& engine, QWidget* parent)
    : QDialog(parent), engine_(engine) {
    // An accepted close deletes the dialog, so whoever keeps a pointer to it needs one that clears
    // itself, such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
}

void CIndexJobDialog::CreateSharedControls(const QString& stopText, QPushButton* startButton) {
    startButton_ = startButton;
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    status_ = new QLineEdit(this);
    status_->setObjectName(QStringLiteral("Status"));
    status_->setReadOnly(true);
    QPalette grey = status_->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    status_->setPalette(grey);
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    stopButton_ = new QPushButton(stopText, this);
    stopButton_->setObjectName(QStringLiteral("StopButton"));
    stopImmediatelyButton_ = new QPushButton(QStringLiteral("Stop Immediately"), this);
    stopImmediatelyButton_->setObjectName(QStringLiteral("StopImmediatelyButton"));
    stopButton_->setEnabled(false);
    stopImmediatelyButton_->setEnabled(false);
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(kPollMilliseconds);
    connect(pollTimer_, &QTimer::timeout, this, &CIndexJobDialog::handlePoll);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    // This is only a request: the buttons change back when a later poll reports the job done.
    connect(stopButton_, &QPushButton::clicked, this, [this] { runner_.RequestStop(); });
    connect(stopImmediatelyButton_, &QPushButton::clicked, this,
            [this] { runner_.RequestStopImmediately(); });
}

void CIndexJobDialog::SetBusy(bool busy) {
    stopButton_->setEnabled(busy);
    stopImmediatelyButton_->setEnabled(busy);
    closeButton_->setEnabled(!busy);
    startButton_->setEnabled(!busy);
}

void CIndexJobDialog::StartJob(std::unique_ptr<tvxengine::IndexJob> job) {
    // While a job runs, a second one is dropped here and destroyed with the parameter.
    if (runner_.Busy())
        return;
    runner_.Start(std::move(job));
    SetBusy(true);
    pollTimer_->start();
}

void CIndexJobDialog::handlePoll() {
    GuardQtEntry("CIndexJobDialog::handlePoll", [&] {
        const quillon::IndexProgress progress = runner_.Poll(0);
        // Shown before the test for the end, so that the final figures reach the controls too.
        ShowProgress(progress);
        if (!progress.done)
            return;
        pollTimer_->stop();
        SetBusy(false);
    });
}

// Escape arrives here, and close() gives it the same saving and busy check as the Close button.
// closeEvent must not call QDialog::closeEvent, which would call reject again.
void CIndexJobDialog::reject() {
    close();
}

void CIndexJobDialog::closeEvent(QCloseEvent* event) {
    GuardQtEntry("CIndexJobDialog::closeEvent", [&] {
        SaveFields();
        if (runner_.Busy())
            event->ignore();
        else
            event->accept();
    });
}
