/*
 * Runs an index job inside the click on Index, so the window responds during a run only when a
 * callback processes pending events. handleIndex calls RunIndex, which makes a guard for the run,
 * fills the job from the fields and blocks in Execute. The stop buttons leave their request with
 * the guard, and CheckForAbort passes the guard's answer to the engine. busy_ holds off a second
 * run and the closing of the dialog until handleIndex resets it.
 */
#include "morwen/app/indexdialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/indexjob.h"
#include "engine/server.h"
#include "morwen/app/dialogparts.h"
#include "morwen/morwensettings.h"
#include "samplekit/jobstatustext.h"

namespace morwen {

IndexDialog::IndexDialog(tvxengine::Server& engine, QWidget* parent)
    : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("IndexDialog"));
    setWindowTitle(QStringLiteral("Index"));

    indexPath_ = Named(new QLineEdit, "IndexPath");
    create_ = Named(new QCheckBox(QStringLiteral("Create index")), "CreateCB");
    add_ = Named(new QCheckBox(QStringLiteral("Add documents to index")), "AddCB");
    removeDeleted_ =
        Named(new QCheckBox(QStringLiteral("Remove deleted files from index")), "RemoveDeletedCB");
    compress_ = Named(new QCheckBox(QStringLiteral("Compress after indexing")), "CompressCB");
    allowConcurrentAccess_ =
        Named(new QCheckBox(QStringLiteral("Allow concurrent access")), "AllowConcurrentAccess");
    dirToIndex_ = Named(new QLineEdit, "DirToIndex");
    includeFilters_ = Named(new QPlainTextEdit, "IncludeFilters");
    excludeFilters_ = Named(new QPlainTextEdit, "ExcludeFilters");
    for (QPlainTextEdit* box : {includeFilters_, excludeFilters_})
        box->setMaximumHeight(fontMetrics().lineSpacing() * 4);
    storedFields_ = Named(new QLineEdit, "StoredFields");
    progress_ = Named(new QProgressBar, "ProgressBar1");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    status_ = Named(new QLineEdit, "Status");
    status_->setReadOnly(true);
    MakeGrey(status_);

    auto* form = new QFormLayout;
    AddLabelled(form, "Index directory", indexPath_);
    for (QCheckBox* box : {create_, add_, removeDeleted_, compress_, allowConcurrentAccess_})
        form->addRow(box);
    AddLabelled(form, "Directory to index", dirToIndex_);
    AddLabelled(form, "Filename filters", includeFilters_);
    AddLabelled(form, "ExcludeFilters", excludeFilters_);
    AddLabelled(form, "Fields to store in index", storedFields_);
    form->addRow(progress_);
    form->addRow(status_);

    indexButton_ = Named(new QPushButton(QStringLiteral("Index")), "IndexButton");
    indexButton_->setDefault(true);
    closeButton_ = Named(new QPushButton(QStringLiteral("Close")), "CloseButton");
    stopButton_ = Named(new QPushButton(QStringLiteral("Stop Indexing")), "StopButton");
    stopImmediatelyButton_ =
        Named(new QPushButton(QStringLiteral("Stop Immediately")), "StopImmediatelyButton");
    stopButton_->setEnabled(false);
    stopImmediatelyButton_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {indexButton_, stopButton_, stopImmediatelyButton_})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(600, height());

    connect(indexButton_, &QPushButton::clicked, this, &IndexDialog::handleIndex);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
    // guard_ is null until the first run. The click arrives while Execute is still on the stack,
    // and the job hears of it through CheckForAbort.
    connect(stopButton_, &QPushButton::clicked, this, [this] {
        if (guard_)
            guard_->RequestStop();
    });
    connect(stopImmediatelyButton_, &QPushButton::clicked, this, [this] {
        if (guard_)
            guard_->RequestStopImmediately();
    });

    // Starting values: the saved settings then overwrite Create, while Add keeps this check mark
    // because SaveSettings does not store it.
    create_->setChecked(true);
    add_->setChecked(true);
    const IndexSettings saved = IndexSettings::Load();
    indexPath_->setText(QString::fromStdString(saved.indexPath));
    dirToIndex_->setText(QString::fromStdString(saved.dirToIndex));
    includeFilters_->setPlainText(QString::fromStdString(saved.includeFilters));
    excludeFilters_->setPlainText(QString::fromStdString(saved.excludeFilters));
    create_->setChecked(saved.createIndex);
}

void IndexDialog::ReceiveFileInfo(const std::string& file, int percent) {
    QCoreApplication::processEvents();
    status_->setText(QString::fromStdString(samplekit::FileInfoStatusText(file, percent)));
}

// QProgressBar ignores a value outside its range, here 0 to 100, and keeps the last one.
void IndexDialog::ReceiveProgress(int percent) {
    progress_->setValue(percent);
}

void IndexDialog::ReceiveStep(int step) {
    if (const auto text = samplekit::StepStatusText(step))
        status_->setText(QString::fromStdString(*text));
}

// Events are processed before the guard is asked, so a stop click waiting in the queue counts in
// this very answer. In the other order it would wait for a later call.
int IndexDialog::CheckForAbort() {
    QCoreApplication::processEvents();
    return guard_ ? guard_->Answer() : 0;
}

// Escape, the window's close box and the Close button all end up here. Saving comes before the
// busy check, so an attempt during a run still stores the fields. Guarded shows a failed save, and
// an idle dialog then closes all the same.
void IndexDialog::reject() {
    Guarded(this, [this] { SaveSettings(); });
    if (!busy_)
        QDialog::reject();
}

void IndexDialog::handleIndex() {
    if (busy_)
        return;
    // The lines after this call run whether RunIndex finished, refused the folder or threw an
    // exception that Guarded has shown, so the buttons cannot stay locked.
    Guarded(this, [this] { RunIndex(); });
    stopButton_->setEnabled(false);
    stopImmediatelyButton_->setEnabled(false);
    closeButton_->setEnabled(true);
    indexButton_->setEnabled(true);
    busy_ = false;
}

void IndexDialog::RunIndex() {
    const std::string indexPath = indexPath_->text().toStdString();
    const bool create = create_->isChecked();
    const bool add = add_->isChecked();
    // A new guard for each run keeps a stop request from the last run out of this one. Whether an
    // index would be replaced is settled here, before the job can touch the folder.
    guard_ = std::make_unique<samplekit::IndexRunGuard>(
        samplekit::IndexRunGuard::ReplacesIndex(indexPath, create));
    // Made anew from documents it cannot read, the index would be left empty.
    if (guard_->ReplacesIndex() && add) {
        // With Create and Add both on over an existing index, a folder problem ends the run here,
        // before busy_ is set or a job is made. With Add off the folder is not checked.
        const std::string problem =
            samplekit::FolderToIndexProblem(dirToIndex_->text().toStdString());
        if (!problem.empty()) {
            status_->setText(QString::fromStdString(samplekit::IndexUnchangedText(problem)));
            return;
        }
    }
    busy_ = true;
    const std::unique_ptr<tvxengine::IndexJob> job = engine_.NewIndexJob();
    job->SetIndexPath(indexPath);
    job->SetActionCreate(create);
    job->SetActionCompress(compress_->isChecked());
    job->SetActionAdd(add);
    job->SetActionRemoveDeleted(removeDeleted_->isChecked());
    job->SetToAddDir(dirToIndex_->text().toStdString());
    job->SetToAddIncludeFilters(includeFilters_->toPlainText().toStdString());
    job->SetToAddExcludeFilters(excludeFilters_->toPlainText().toStdString());
    job->SetStoredFields(storedFields_->text().toStdString());
    job->SetAllowConcurrentAccess(allowConcurrentAccess_->isChecked());
    // The job calls back into this dialog, which must therefore outlive Execute; reject refuses to
    // close it while busy_ is set.
    job->SetStatusHandler(this);
    stopButton_->setEnabled(true);
    stopImmediatelyButton_->setEnabled(true);
    closeButton_->setEnabled(false);
    // A second click while the job runs (its callbacks let clicks through) would start a
    // job inside the job.
    indexButton_->setEnabled(false);
    job->Execute();
    // A halt outranks errors: a stopped run with 2 errors shows the halt text, a completed one
    // shows the count 2 and the first error. With neither, the status keeps what the last callback
    // wrote.
    std::string outcome = guard_->HaltedText();
    // A run that went to its end says what the engine could not read or index.
    if (const tvxengine::StringList errors = job->Errors(); outcome.empty() && errors.Count() > 0)
        outcome = samplekit::DoneWithErrorsText(errors.Count(), errors.Item(0));
    if (!outcome.empty())
        status_->setText(QString::fromStdString(outcome));
}

// Stores five of the fields; the others return to their starting state in the next dialog.
void IndexDialog::SaveSettings() const {
    IndexSettings settings;
    settings.indexPath = indexPath_->text().toStdString();
    settings.dirToIndex = dirToIndex_->text().toStdString();
    settings.includeFilters = includeFilters_->toPlainText().toStdString();
    settings.excludeFilters = excludeFilters_->toPlainText().toStdString();
    settings.createIndex = create_->isChecked();
    settings.Save();
}

}  // namespace morwen
