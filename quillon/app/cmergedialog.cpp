/*
 * Runs the merge form from saved inputs to a started job. The constructor builds the inputs and
 * fills them from MergeDialogFields::Load; Fields() reads them back into the same struct, which
 * handleStart checks and turns into a job and SaveFields stores. The job itself is handed to the
 * base class through StartJob, and ShowProgress writes its progress into controls shared with that
 * class.
 */
#include "quillon/app/cmergedialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "plexor/app/qtentryguard.h"

using quillon::MergeDialogFields;

CMergeDialog::CMergeDialog(tvxengine::Server& engine, QWidget* owner)
    : CIndexJobDialog(engine, owner) {
    setObjectName(QStringLiteral("frmMergeDialog"));
    setWindowTitle(QStringLiteral("Merge Indexes"));
    targetIndexPath_ = new QLineEdit(this);
    targetIndexPath_->setObjectName(QStringLiteral("TargetIndexPath"));
    clearTarget_ = new QCheckBox(QStringLiteral("Create this index before merging"), this);
    clearTarget_->setObjectName(QStringLiteral("ClearTargetCB"));
    auto* sources = new QVBoxLayout;
    // The count of three is repeated in the loops here and in the header's mergePaths_ array, so
    // they change together. Object names count from 1: index 0 is MergePath1 and index 2 is
    // MergePath3.
    for (int i = 0; i < 3; ++i) {
        mergePaths_[i] = new QLineEdit(this);
        mergePaths_[i]->setObjectName(QStringLiteral("MergePath%1").arg(i + 1));
        sources->addWidget(mergePaths_[i]);
    }
    auto* startButton = new QPushButton(QStringLiteral("Start"), this);
    startButton->setObjectName(QStringLiteral("StartButton"));
    startButton->setDefault(true);
    // Must come before the layout below, which adds progressBar_, status_ and the stop and close
    // buttons; none of them is made in this constructor.
    CreateSharedControls(QStringLiteral("Stop"), startButton);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Target index"), targetIndexPath_);
    form->addRow(QString(), clearTarget_);
    form->addRow(QStringLiteral("Indexes to merge"), sources);
    form->addRow(QStringLiteral("Progress"), progressBar_);
    form->addRow(status_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {startButton, stopButton_, stopImmediatelyButton_, closeButton_})
        buttons->addWidget(button);
    form->addRow(buttons);

    connect(startButton, &QPushButton::clicked, this, &CMergeDialog::handleStart);

    const MergeDialogFields saved = MergeDialogFields::Load();
    targetIndexPath_->setText(QString::fromStdString(saved.targetIndexPath));
    for (int i = 0; i < 3; ++i)
        mergePaths_[i]->setText(QString::fromStdString(saved.mergePaths[i]));
    clearTarget_->setChecked(saved.clearTarget);
}

MergeDialogFields CMergeDialog::Fields() const {
    MergeDialogFields fields;
    fields.targetIndexPath = targetIndexPath_->text().toStdString();
    fields.clearTarget = clearTarget_->isChecked();
    for (int i = 0; i < 3; ++i)
        fields.mergePaths[i] = mergePaths_[i]->text().toStdString();
    return fields;
}

void CMergeDialog::handleStart() {
    GuardQtEntry("CMergeDialog::handleStart", [&] {
        const MergeDialogFields fields = Fields();
        // The same copy of the inputs is checked and then run. A non-empty problem text goes to
        // the status line and no job starts.
        if (const std::string problem = fields.StartProblem(engine_); !problem.empty()) {
            status_->setText(QString::fromStdString(problem));
            return;
        }
        StartJob(fields.MakeJob(engine_));
    });
}

void CMergeDialog::ShowProgress(const quillon::IndexProgress& progress) {
    // The bar moves on each call, but the status text changes only with the final report, so
    // earlier text stays until then.
    progressBar_->setValue(progress.percentDone);
    if (progress.done)
        status_->setText(QString::fromStdString(progress.status));
}

void CMergeDialog::SaveFields() {
    Fields().Save();
}
