/*
 * Runs indexing jobs on the window thread while the window stays usable. A click on Index lists
 * the folder, then hands the job this window as its status handler, and the job calls back into it
 * until it returns. Clicks and closes that arrive during those callbacks leave a request in
 * guard_, and CheckForAbort carries the guard's answer back to the engine. busy_ keeps a second
 * run from starting inside the first, and closeRequested_ carries a refused close over to the end
 * of the run.
 */
#include "dorvel/app/indexform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "dorvel/dorveljobs.h"
#include "dorvel/folderdatasource.h"
#include "engine/stringlist.h"
#include "plexor/app/qtentryguard.h"
#include "samplekit/demosettings.h"
#include "samplekit/jobstatustext.h"

namespace {

using samplekit::DemoSettings;

// Passes an empty default, which the constructor treats like a path that was saved empty.
std::string ReadSetting(const char* key) {
    return DemoSettings::GetSetting(samplekit::kDemoApplication, samplekit::kSettingsSection, key,
                                    "");
}

void WriteSetting(const char* key, const QString& value) {
    DemoSettings::SaveSetting(samplekit::kDemoApplication, samplekit::kSettingsSection, key,
                              value.toStdString());
}

}  // namespace

IndexForm::IndexForm(tvxengine::Server& engine, samplekit::SampleFolders folders, QWidget* parent)
    : QDialog(parent), engine_(engine), folders_(std::move(folders)) {
    setObjectName(QStringLiteral("IndexForm"));
    setWindowTitle(QStringLiteral("Data Source Indexing Sample"));
    // Qt deletes the window through a deferred event after an accepted close, so close() at the
    // end of one of this window's own slots does not destroy it under the running code.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    folderToIndex_ = new QLineEdit(this);
    folderToIndex_->setObjectName(QStringLiteral("FolderToIndex"));
    indexPath_ = new QLineEdit(this);
    indexPath_->setObjectName(QStringLiteral("IndexPath"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Status"));
    // A label does not fill its background by default; without this the grey set below would not
    // show.
    status_->setAutoFillBackground(true);
    QPalette grey = status_->palette();
    grey.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    status_->setPalette(grey);
    // A long file name is cut at the window's edge instead of widening the window.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    indexButton_ = new QPushButton(QStringLiteral("Index"), this);
    indexButton_->setObjectName(QStringLiteral("IndexButton"));
    indexButton_->setDefault(true);
    stopButton_ = new QPushButton(QStringLiteral("Stop Indexing"), this);
    stopButton_->setObjectName(QStringLiteral("StopButton"));
    // Buttons in a QDialog are auto-default, so a focused stop button would take over the Enter
    // key. With this off, Enter stays with the default button, Index.
    stopButton_->setAutoDefault(false);
    stopImmediatelyButton_ = new QPushButton(QStringLiteral("Stop Immediately"), this);
    stopImmediatelyButton_->setObjectName(QStringLiteral("StopImmediatelyButton"));
    stopImmediatelyButton_->setAutoDefault(false);
    connect(indexButton_, &QPushButton::clicked, this, &IndexForm::handleIndexClicked);
    connect(stopButton_, &QPushButton::clicked, this, &IndexForm::handleStopClicked);
    connect(stopImmediatelyButton_, &QPushButton::clicked, this,
            &IndexForm::handleStopImmediatelyClicked);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Folder to index"), folderToIndex_);
    fields->addRow(QStringLiteral("Index location"), indexPath_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(indexButton_);
    buttons->addWidget(stopButton_);
    buttons->addWidget(stopImmediatelyButton_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    resize(640, sizeHint().height());

    // Load: the saved fields; without a saved index path, the index in the user's data folder.
    indexPath_->setText(QString::fromStdString(ReadSetting("IndexPath")));
    folderToIndex_->setText(QString::fromStdString(ReadSetting("ToAddDir")));
    if (indexPath_->text().isEmpty())
        indexPath_->setText(QString::fromStdString(folders_.defaultIndex));
    SetRunning(false);
}

// Pending events are handled before the text is set, so the new text is painted when events are
// next processed.
void IndexForm::ReceiveFileInfo(const std::string& file, int percent) {
    QCoreApplication::processEvents();
    status_->setText(QString::fromStdString(samplekit::FileInfoStatusText(file, percent)));
}

void IndexForm::ReceiveStep(int step) {
    if (const auto text = samplekit::StepStatusText(step))
        status_->setText(QString::fromStdString(*text));
}

// Events come first, so that a stop clicked since the last call is already in the guard when its
// answer is taken.
int IndexForm::CheckForAbort() {
    QCoreApplication::processEvents();
    if (!guard_)
        return 0;
    // The job asks once more after the last document: the source's end decides the run.
    if (source_ != nullptr)
        guard_->Observe(*source_);
    return guard_->Answer();
}

// QDialog's own reject hides the dialog without a close event, so Escape would get past the busy
// check and the saving in closeEvent.
void IndexForm::reject() {
    close();
}

// During a run this is reached from inside a callback, with RunIndex still on the stack. The
// fields are saved even when the close is refused. The base version is not called, as it would
// call reject and so close again.
void IndexForm::closeEvent(QCloseEvent* event) {
    GuardQtEntry("IndexForm::closeEvent", [&] {
        if (busy_)
            event->ignore();
        else
            event->accept();
        // Set for a refused close too: handleIndexClicked reads it after the run and closes the
        // window then.
        closeRequested_ = true;
        if (guard_)
            guard_->RequestStopImmediately();
        SaveFields();
    });
}

void IndexForm::handleIndexClicked() {
    GuardQtEntry("IndexForm::handleIndexClicked", [&] {
        // The callbacks process events, so this slot can be entered while a run is on the stack. A
        // nested run would replace guard_ and source_ under the outer one.
        if (busy_)
            return;
        RunIndex();
        if (closeRequested_)
            close();
    });
}

// The job starts only after the folder has been listed, so a folder that cannot be read leaves the
// index untouched. Once the job has returned, the first message that applies wins: the guard's,
// then the engine's errors, then the files left out. If none applies, the last step text stays,
// such as "Done".
void IndexForm::RunIndex() {
    SetRunning(true);
    busy_ = true;
    // Whatever happens below, the window leaves the running state.
    struct RunEnd {
        IndexForm* form;
        ~RunEnd() {
            // runEnd is declared before the source and so destroyed after it. On an early return
            // or an exception this still leaves no pointer to the dead source for a later
            // callback.
            form->source_ = nullptr;
            form->busy_ = false;
            form->SetRunning(false);
        }
    } runEnd{this};

    const std::string indexPath = indexPath_->text().toStdString();
    // A new guard for each run drops the stop requests of the last one. It is made before the job
    // writes to the path, while what lies there is still the earlier index.
    guard_ = std::make_unique<samplekit::IndexRunGuard>(
        samplekit::IndexRunGuard::ReplacesIndex(indexPath, true));
    // With no data folder the log path stays empty; appending to it would give "/dorvel.log" at
    // the file system's root.
    auto source = std::make_unique<dorvel::FolderDataSource>(
        folders_.data.empty() ? std::string() : folders_.data + "/dorvel.log");
    const std::string folder = folderToIndex_->text().toStdString();
    if (const std::error_code error = source->GetFiles(folder)) {
        status_->setText(QString::fromStdString(
            dorvel::FolderFailureText(folder, error, source->EntryNotRead())));
        return;
    }
    source->Rewind();
    // Lent to CheckForAbort for the length of the job; the local unique_ptr keeps the ownership.
    source_ = source.get();
    tvxengine::StringList errors;
    dorvel::RunIndexJob(engine_, *source, indexPath, this, &errors);
    source_ = nullptr;
    std::string outcome = guard_->OutcomeText("There are no files in \"" + folder + "\"");
    // A run that went to its end says what the engine could not read or index.
    if (outcome.empty() && errors.Count() > 0)
        outcome = samplekit::DoneWithErrorsText(errors.Count(), errors.Item(0));
    if (outcome.empty() && source->FilesLeftOut() > 0)
        outcome = dorvel::FilesLeftOutText(source->FileCount(), source->FilesLeftOut());
    if (!outcome.empty())
        status_->setText(QString::fromStdString(outcome));
}

// Leaves a request only; the job learns of it from its next CheckForAbort. The guard is null until
// the first run.
void IndexForm::handleStopClicked() {
    if (guard_)
        guard_->RequestStop();
}

void IndexForm::handleStopImmediatelyClicked() {
    if (guard_)
        guard_->RequestStopImmediately();
}

void IndexForm::SetRunning(bool running) {
    indexButton_->setEnabled(!running);
    stopButton_->setEnabled(running);
    stopImmediatelyButton_->setEnabled(running);
}

// One path goes under two keys; "IndexPath" is also what the search window starts with.
void IndexForm::SaveFields() {
    WriteSetting("IndexPath", indexPath_->text());
    WriteSetting("IndexesToSearch", indexPath_->text());
    WriteSetting("ToAddDir", folderToIndex_->text());
}
