/*
 * Runs an index job from a dialog and keeps the dialog usable meanwhile. RunIndex opens a data
 * source, hands it to the job and executes it; the job calls back into ReceiveFileInfo,
 * ReceiveStep and CheckForAbort, two of which process Qt events so that clicks arrive while
 * Execute is still on the stack. The stop handlers and closeEvent only leave requests in guard_,
 * and CheckForAbort passes its answer to the job. busy_ blocks a second run and a close during a
 * run, and closeRequested_ carries a refused close to the run's end.
 */
#include "velmora/app/cindexdialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/indexjob.h"
#include "engine/server.h"
#include "samplekit/demosettings.h"
#include "samplekit/jobstatustext.h"
#include "velmora/connectionchoice.h"
#include "velmora/readproblem.h"

using samplekit::DemoSettings;
using samplekit::kDemoApplication;
using samplekit::kSettingsSection;

namespace {

QPushButton* NamedButton(const char* name, const char* text, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

// The engine is kept by reference and must outlive the dialog.
CIndexDialog::CIndexDialog(tvxengine::Server& engine, const std::string& defaultIndex,
                           ConnectionPrompt prompt, QWidget* parent)
    : QDialog(parent), engine_(engine), prompt_(std::move(prompt)) {
    setObjectName(QStringLiteral("IndexDialog"));
    setWindowTitle(QStringLiteral("Index ADO Data Source"));
    // An accepted close deletes the dialog, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);

    indexPath_ = new QLineEdit(this);
    indexPath_->setObjectName(QStringLiteral("IndexPath"));
    storedFields_ = new QLineEdit(this);
    storedFields_->setObjectName(QStringLiteral("StoredFields"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Status"));
    status_->setFrameShape(QFrame::Panel);
    status_->setFrameShadow(QFrame::Sunken);
    // A label does not paint its background by default; without this the grey set below would not
    // show.
    status_->setAutoFillBackground(true);
    QPalette grey = status_->palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    status_->setPalette(grey);
    status_->setMinimumWidth(420);
    auto* help = new QLabel(this);
    help->setObjectName(QStringLiteral("HelpText"));
    help->setText(QString::fromStdString(velmora::IndexHelpText())
                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    indexButton_ = NamedButton("IndexButton", "Index", this);
    indexButton_->setDefault(true);
    closeButton_ = NamedButton("CloseButton", "Close", this);
    stopButton_ = NamedButton("StopButton", "Stop Indexing", this);
    stopImmediatelyButton_ = NamedButton("StopImmediatelyButton", "Stop Immediately", this);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Index directory"), this), 0, 0);
    fields->addWidget(indexPath_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Fields to store in index"), this), 1, 0);
    fields->addWidget(storedFields_, 1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {indexButton_, closeButton_, stopButton_, stopImmediatelyButton_})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(status_);
    layout->addWidget(help);
    layout->addLayout(buttons);
    // Ties the dialog's size to its contents, so it cannot be resized by hand and follows a longer
    // status text.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(indexButton_, &QPushButton::clicked, this, &CIndexDialog::handleIndex);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    connect(stopButton_, &QPushButton::clicked, this, &CIndexDialog::handleStop);
    connect(stopImmediatelyButton_, &QPushButton::clicked, this,
            &CIndexDialog::handleStopImmediately);

    std::string path =
        DemoSettings::GetSetting(kDemoApplication, kSettingsSection, "IndexPath", "");
    // A path saved as empty is treated like one never saved.
    if (path.empty())
        path = defaultIndex;
    indexPath_->setText(QString::fromStdString(path));
    SetRunning(false);
}

// Stop and start controls are opposites. Disabling Close does not cover Escape or the title bar,
// which closeEvent handles.
void CIndexDialog::SetRunning(bool running) {
    stopButton_->setEnabled(running);
    stopImmediatelyButton_->setEnabled(running);
    closeButton_->setEnabled(!running);
    indexButton_->setEnabled(!running);
}

void CIndexDialog::handleIndex() {
    try {
        // Events are processed during a run, so this slot could be entered again while RunIndex is
        // active.
        if (busy_)
            return;
        RunIndex();
        // Repeats the close that closeEvent refused during the run. busy_ is false by now, so it
        // is accepted, and Qt defers the deletion until control is back in the event loop.
        if (closeRequested_)
            close();
    } catch (...) {
        // Also covers an exception thrown in RunIndex before its runEnd object exists.
        busy_ = false;
        SetRunning(false);
    }
}

void CIndexDialog::RunIndex() {
    busy_ = true;
    SetRunning(true);
    // Whatever happens below, the dialog leaves the running state.
    struct RunEnd {
        CIndexDialog* dialog;
        ~RunEnd() {
            dialog->source_ = nullptr;
            dialog->busy_ = false;
            dialog->SetRunning(false);
        }
    } runEnd{this};

    const std::string indexPath = indexPath_->text().toStdString();
    // Created before the database is chosen, so that a stop or close arriving while BrowseOpen
    // runs is recorded and found by the StopRequested check. It replaces the previous run's guard,
    // which stays in place until then.
    guard_ = std::make_unique<samplekit::IndexRunGuard>(
        samplekit::IndexRunGuard::ReplacesIndex(indexPath, true));
    // Declared before the job, which is given a plain pointer to it: locals are destroyed in
    // reverse order, so the job goes first.
    auto source = std::make_unique<SampleAdoDataSource>(prompt_);
    source->BrowseOpen("");
    // No database, no run: the index stays as it is.
    if (!source->IsOpen()) {
        status_->setText(
            QString::fromStdString(velmora::NoDatabaseStatusText(source->OpenError())));
        return;
    }
    if (guard_->StopRequested())
        return;
    std::unique_ptr<tvxengine::IndexJob> job = engine_.NewIndexJob();
    job->SetDataSourceToIndex(source.get());
    job->SetIndexPath(indexPath);
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    job->SetCreateRelativePaths(true);
    job->SetStoredFields(storedFields_->text().toStdString());
    // The job calls this dialog until Execute returns, which is why closeEvent must not let the
    // dialog go while busy_ is set.
    job->SetStatusHandler(this);
    // Set only around Execute, so that CheckForAbort observes a source that is alive.
    source_ = source.get();
    job->Execute();
    source_ = nullptr;
    job->SetDataSourceToIndex(nullptr);
    // The guard's message comes first. Tables left out are reported only when it has none, and
    // with neither the label keeps the text of the job's last step.
    std::string outcome = guard_->OutcomeText("The database holds no rows to index");
    if (outcome.empty() && source->TablesLeftOut() > 0)
        outcome = velmora::TablesLeftOutText(source->TablesLeftOut(), source->FirstTableLeftOut(),
                                             source->FirstLeftOutReason());
    if (!outcome.empty())
        status_->setText(QString::fromStdString(outcome));
}

void CIndexDialog::handleStop() {
    // There is no guard until the first run has started.
    if (guard_)
        guard_->RequestStop();
}

void CIndexDialog::handleStopImmediately() {
    if (guard_)
        guard_->RequestStopImmediately();
}

void CIndexDialog::ReceiveFileInfo(const std::string& file, int percent) {
    // Lets waiting clicks and repaints through between documents; without it the window would
    // freeze for the length of the job.
    QCoreApplication::processEvents();
    status_->setText(QString::fromStdString(samplekit::FileInfoStatusText(file, percent)));
}

void CIndexDialog::ReceiveStep(int step) {
    // A step without a text leaves the label as it was.
    if (const auto text = samplekit::StepStatusText(step))
        status_->setText(QString::fromStdString(*text));
}

// Events are processed first so that a stop clicked just now already counts in this answer.
// Without a guard the reply is 0.
int CIndexDialog::CheckForAbort() {
    QCoreApplication::processEvents();
    if (!guard_)
        return 0;
    // The job asks once more after the last document: the source's end decides the run.
    if (source_ != nullptr)
        guard_->Observe(*source_);
    return guard_->Answer();
}

// Escape arrives here. QDialog's own reject would hide the dialog without stopping the job or
// saving the path.
void CIndexDialog::reject() {
    close();
}

// During a run the first close asks for an immediate stop, saves the path and is ignored;
// handleIndex then closes again after the job, and that second pass is accepted.
void CIndexDialog::closeEvent(QCloseEvent* event) {
    try {
        closeRequested_ = true;
        if (guard_)
            guard_->RequestStopImmediately();
        const std::string path = indexPath_->text().toStdString();
        // CSearchDialog reads this setting when it is built, so a search dialog opened after this
        // close starts with the same index.
        DemoSettings::SaveSetting(kDemoApplication, kSettingsSection, "IndexPath", path);
        DemoSettings::SaveSetting(kDemoApplication, kSettingsSection, "IndexesToSearch", path);
        if (busy_) {
            event->ignore();
            return;
        }
        event->accept();
    } catch (...) {
        // If saving the settings throws, the dialog stays open.
        event->ignore();
    }
}
