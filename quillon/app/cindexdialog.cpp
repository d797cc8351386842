/*
 * Builds the form for creating or updating an index and turns its contents into an
 * IndexDialogFields value. The base class runs the job: pressing Index checks the fields, makes
 * the job and hands it to StartJob, after which the base's timer leads to ShowProgress at each
 * poll. Closing the dialog leads to SaveFields. The shared controls have to be created before the
 * layout takes them in.
 */
#include "quillon/app/cindexdialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "plexor/app/qtentryguard.h"

using quillon::IndexDialogFields;

namespace {

// A read-only box for a figure. Its background takes the parent's window colour, so that it does
// not look like a field to type in.
QLineEdit* Counter(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    QPalette grey = box->palette();
    grey.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
    box->setPalette(grey);
    return box;
}

}  // namespace

CIndexDialog::CIndexDialog(tvxengine::Server& engine, QWidget* parent)
    : CIndexJobDialog(engine, parent) {
    setObjectName(QStringLiteral("frmIndexDialog"));
    setWindowTitle(QStringLiteral("Index"));
    // setWindowFlags replaces the whole set of flags, so the title bar and the close button have
    // to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // Returns the widget with its own type, so that making, naming and storing it fit in one
    // expression.
    auto named = [this](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    indexPath_ = named(new QLineEdit(this), "IndexPath");
    create_ = named(new QCheckBox(QStringLiteral("Create index"), this), "CreateCB");
    add_ = named(new QCheckBox(QStringLiteral("Add documents to index"), this), "AddCB");
    removeDeleted_ = named(new QCheckBox(QStringLiteral("Remove deleted files from index"), this),
                           "RemoveDeletedCB");
    compress_ = named(new QCheckBox(QStringLiteral("Compress after indexing"), this), "CompressCB");
    verify_ = named(new QCheckBox(QStringLiteral("Verify index"), this), "VerifyCB");
    dirToIndex_ = named(new QLineEdit(this), "DirToIndex");
    includeFilters_ = named(new QPlainTextEdit(this), "IncludeFilters");
    excludeFilters_ = named(new QPlainTextEdit(this), "ExcludeFilters");
    storedFields_ = named(new QLineEdit(this), "StoredFields");
    for (QPlainTextEdit* box : {includeFilters_, excludeFilters_}) {
        // Tab moves on to the next control instead of being typed into the filters.
        box->setTabChangesFocus(true);
        // With a line spacing of 16 pixels the box is at most 64 pixels high, its frame included.
        box->setMaximumHeight(fontMetrics().lineSpacing() * 4);
    }
    toIndexKB_ = Counter("ToIndexKB", this);
    kbytesIndexed_ = Counter("KBytesIndexed", this);
    docsIndexed_ = Counter("DocsIndexed", this);
    wordsInIndex_ = Counter("WordsInIndex", this);
    auto* indexButton = named(new QPushButton(QStringLiteral("Index"), this), "IndexButton");
    // Enter in one of the single-line fields then presses this button.
    indexButton->setDefault(true);
    // Sets progressBar_, status_ and the stop and close buttons, which are null before this call
    // and go into the layout below.
    CreateSharedControls(QStringLiteral("Stop Indexing"), indexButton);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Index directory"), indexPath_);
    auto* actions = new QVBoxLayout;
    for (QCheckBox* box : {create_, add_, removeDeleted_, compress_, verify_})
        actions->addWidget(box);
    form->addRow(QString(), actions);
    form->addRow(QStringLiteral("Directory to index"), dirToIndex_);
    form->addRow(QStringLiteral("Filename filters"), includeFilters_);
    form->addRow(QStringLiteral("ExcludeFilters"), excludeFilters_);
    form->addRow(QStringLiteral("Fields to store in index"), storedFields_);
    form->addRow(progressBar_);
    form->addRow(status_);
    auto* counters = new QGridLayout;
    // Runs in step with boxes: the two texts of row i stand left and right of boxes[i]. A new
    // counter needs an entry in both arrays and a higher loop bound.
    const std::pair<const char*, const char*> labels[] = {
        {"Amount of data to index", ""},
        {"Amount of data indexed", "KBytes"},
        {"Information stored in the index", "Documents"},
        {"", "Words"}};
    QLineEdit* boxes[] = {toIndexKB_, kbytesIndexed_, docsIndexed_, wordsInIndex_};
    for (int row = 0; row < 4; ++row) {
        counters->addWidget(new QLabel(QString::fromLatin1(labels[row].first), this), row, 0);
        counters->addWidget(boxes[row], row, 1);
        counters->addWidget(new QLabel(QString::fromLatin1(labels[row].second), this), row, 2);
    }
    form->addRow(counters);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {indexButton, stopButton_, stopImmediatelyButton_, closeButton_})
        buttons->addWidget(button);
    form->addRow(buttons);
    setLayout(form);

    connect(indexButton, &QPushButton::clicked, this, &CIndexDialog::handleIndex);

    // Only the two paths, the two filters and two of the check boxes are filled in. The other
    // options start unchecked, and the stored fields empty, in each new dialog.
    const IndexDialogFields saved = IndexDialogFields::Load();
    indexPath_->setText(QString::fromStdString(saved.indexPath));
    dirToIndex_->setText(QString::fromStdString(saved.dirToIndex));
    includeFilters_->setPlainText(QString::fromStdString(saved.includeFilters));
    excludeFilters_->setPlainText(QString::fromStdString(saved.excludeFilters));
    create_->setChecked(saved.create);
    add_->setChecked(saved.add);
}

// A snapshot of the controls as they stand. Both the job and the saved settings are taken from it,
// so a new control has to be read here to reach either.
IndexDialogFields CIndexDialog::Fields() const {
    IndexDialogFields fields;
    fields.indexPath = indexPath_->text().toStdString();
    fields.create = create_->isChecked();
    fields.add = add_->isChecked();
    fields.removeDeleted = removeDeleted_->isChecked();
    fields.compress = compress_->isChecked();
    fields.verify = verify_->isChecked();
    fields.dirToIndex = dirToIndex_->text().toStdString();
    fields.includeFilters = includeFilters_->toPlainText().toStdString();
    fields.excludeFilters = excludeFilters_->toPlainText().toStdString();
    fields.storedFields = storedFields_->text().toStdString();
    return fields;
}

void CIndexDialog::handleIndex() {
    GuardQtEntry("CIndexDialog::handleIndex", [&] {
        // One snapshot serves both the check and the job, so what was checked is what runs.
        const IndexDialogFields fields = Fields();
        // An empty text means that the job can start; any other is shown in the status box and no
        // job is made.
        if (const std::string problem = fields.StartProblem(); !problem.empty()) {
            status_->setText(QString::fromStdString(problem));
            return;
        }
        StartJob(fields.MakeJob(engine_));
    });
}

// Called by the base's handlePoll, the last time with the final figures. The bar runs from 0 to
// 100 and ignores a value outside that range. The status text replaces a problem that handleIndex
// may have left in the same box.
void CIndexDialog::ShowProgress(const quillon::IndexProgress& progress) {
    progressBar_->setValue(progress.percentDone);
    toIndexKB_->setText(QString::number(progress.kbytesToIndex));
    kbytesIndexed_->setText(QString::number(progress.kbytesIndexed));
    docsIndexed_->setText(QString::number(progress.docsIndexed));
    wordsInIndex_->setText(QString::number(progress.wordsInIndex));
    status_->setText(QString::fromStdString(progress.status));
}

// Runs at every attempt to close, also one that is refused because a job is running.
void CIndexDialog::SaveFields() {
    Fields().Save();
}
