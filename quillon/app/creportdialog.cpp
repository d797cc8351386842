/*
 * Collects report options and passes them to a report controller, which makes a report file or a
 * preview text. The buttons each read the inputs afresh through Fields(), so a change made between
 * two previews counts in the next. The results and the selected index are fixed when the dialog is
 * made. The window for finished reports is fetched through a callback only when Make Report is
 * pressed, so previewing doesn't ask for one.
 */
#include "quillon/app/creportdialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "plexor/app/qtentryguard.h"
#include "quillon/app/cdocumentwindow.h"

namespace {

// The document window's hit steps for a report run from 0 to this.
constexpr int kReportHitSteps = 10;

}  // namespace

CReportDialog::CReportDialog(std::shared_ptr<tvxengine::SearchResults> results, int selected,
                             std::function<CDocumentWindow*()> documentWindow, QWidget* owner)
    : QDialog(owner),
      controller_(std::move(results), selected),
      documentWindow_(std::move(documentWindow)) {
    setObjectName(QStringLiteral("frmMakeReport"));
    setWindowTitle(QStringLiteral("Search Report"));
    // Closing destroys the dialog, so a pointer kept elsewhere must be able to notice that, as a
    // QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    amountOfContext_ = new QLineEdit(QStringLiteral("20"), this);
    amountOfContext_->setObjectName(QStringLiteral("AmountOfContext"));
    auto* type = new QGroupBox(QStringLiteral("Type"), this);
    wordsOption_ = new QRadioButton(QStringLiteral("Words"), type);
    wordsOption_->setObjectName(QStringLiteral("WordsOption"));
    // Both radio buttons share the group box as parent, which makes them exclusive. Words starts
    // checked, so one of the two is chosen from the start.
    wordsOption_->setChecked(true);
    paragraphsOption_ = new QRadioButton(QStringLiteral("Paragraphs"), type);
    paragraphsOption_->setObjectName(QStringLiteral("ParagraphsOption"));
    auto* typeLayout = new QVBoxLayout(type);
    typeLayout->addWidget(wordsOption_);
    typeLayout->addWidget(paragraphsOption_);
    allFiles_ = new QCheckBox(QStringLiteral("Include all listed files"), this);
    allFiles_->setObjectName(QStringLiteral("AllFilesCB"));
    auto* make = new QPushButton(QStringLiteral("Make Report"), this);
    make->setObjectName(QStringLiteral("MakeReportButton"));
    make->setDefault(true);
    auto* preview = new QPushButton(QStringLiteral("Preview (HTML)"), this);
    preview->setObjectName(QStringLiteral("PreviewButton"));
    auto* previewText = new QPushButton(QStringLiteral("Preview (Text)"), this);
    previewText->setObjectName(QStringLiteral("PreviewAsTextButton"));
    preview_ = new QPlainTextEdit(this);
    preview_->setObjectName(QStringLiteral("Preview"));
    preview_->setReadOnly(true);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Amount of context"), amountOfContext_);
    form->addRow(type);
    form->addRow(allFiles_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {make, preview, previewText})
        buttons->addWidget(button);
    form->addRow(buttons);
    form->addRow(preview_);
    connect(make, &QPushButton::clicked, this, &CReportDialog::handleMakeReport);
    connect(preview, &QPushButton::clicked, this, &CReportDialog::handlePreview);
    connect(previewText, &QPushButton::clicked, this, &CReportDialog::handlePreviewAsText);
}

CReportDialog::~CReportDialog() = default;

quillon::ReportFields CReportDialog::Fields() const {
    quillon::ReportFields fields;
    // The amount is passed on as typed, with no check or conversion here; it may be empty or not a
    // number.
    fields.amountOfContext = amountOfContext_->text().toStdString();
    // One flag carries the choice: false means Paragraphs, so paragraphsOption_ needs no reading.
    fields.words = wordsOption_->isChecked();
    fields.allFiles = allFiles_->isChecked();
    return fields;
}

void CReportDialog::handleMakeReport() {
    GuardQtEntry("CReportDialog::handleMakeReport", [&] {
        // The window is fetched first because the report is written into its temporary folder. It
        // is used without a null check, so the callback must return a window.
        CDocumentWindow* window = documentWindow_();
        const std::string file = controller_.MakeReport(Fields(), window->TempFolder());
        // An empty file name means there is nothing to show; the dialog closes in both cases.
        if (!file.empty())
            window->ShowFile(QStringLiteral("Search Report"), QString::fromStdString(file),
                             kReportHitSteps);
        close();
    });
}

void CReportDialog::handlePreview() {
    GuardQtEntry("CReportDialog::handlePreview", [&] {
        // Set as plain text, so the box shows the HTML markup itself and not a rendered page.
        preview_->setPlainText(QString::fromStdString(controller_.PreviewHtml(Fields())));
    });
}

void CReportDialog::handlePreviewAsText() {
    GuardQtEntry("CReportDialog::handlePreviewAsText", [&] {
        // Emptied before the text is made, so an earlier preview does not stay in the box if
        // PreviewText throws.
        preview_->clear();
        preview_->setPlainText(QString::fromStdString(controller_.PreviewText(Fields())));
    });
}
