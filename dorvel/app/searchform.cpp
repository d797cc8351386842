/*
 * Searches one index and shows the chosen result. handleSearchClicked keeps the results and fills
 * the list in their order, so a list row is also the document's number in results_.
 * handleFoundListClicked relies on that match to fetch the file as RTF, which is turned into HTML
 * for the view. Sorting or filtering the list would break it.
 */
#include "dorvel/app/searchform.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <string>

#include "dorvel/dorveljobs.h"
#include "engine/searchresults.h"
#include "plexor/app/qtentryguard.h"
#include "samplekit/demosettings.h"
#include "ui/rtfreader.h"

SearchForm::SearchForm(tvxengine::Server& engine, QWidget* parent)
    : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("SearchForm"));
    setWindowTitle(QStringLiteral("SearchForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    request_ = new QLineEdit(this);
    request_->setObjectName(QStringLiteral("Request"));
    indexPath_ = new QLineEdit(this);
    indexPath_->setObjectName(QStringLiteral("IndexPath"));
    auto* searchButton = new QPushButton(QStringLiteral("Search"), this);
    searchButton->setObjectName(QStringLiteral("SearchButton"));
    searchButton->setDefault(true);
    foundList_ = new QListWidget(this);
    foundList_->setObjectName(QStringLiteral("FoundList"));
    fileRtf_ = new QTextEdit(this);
    fileRtf_->setObjectName(QStringLiteral("FileRtf"));
    fileRtf_->setReadOnly(true);
    connect(searchButton, &QPushButton::clicked, this, &SearchForm::handleSearchClicked);
    // Follows the current row rather than clicks, so moving through the list with the keys shows
    // files too. It also fires with row -1 when a list with a current row is cleared.
    connect(foundList_, &QListWidget::currentRowChanged, this, &SearchForm::handleFoundListClicked);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Search Request"), request_);
    fields->addRow(QStringLiteral("Index to Search"), indexPath_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(searchButton);
    auto* found = new QVBoxLayout;
    found->addWidget(new QLabel(QStringLiteral("Retrieved Files"), this));
    found->addWidget(foundList_);
    auto* selected = new QVBoxLayout;
    selected->addWidget(new QLabel(QStringLiteral("Selected file"), this));
    selected->addWidget(fileRtf_);
    auto* views = new QHBoxLayout;
    views->addLayout(found, 1);
    views->addLayout(selected, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addLayout(views, 1);
    resize(800, 500);

    // Read once, here: a window that is already open does not follow a path the index window saves
    // later.
    indexPath_->setText(QString::fromStdString(samplekit::DemoSettings::GetSetting(
        samplekit::kDemoApplication, samplekit::kSettingsSection, "IndexPath", "")));
}

SearchForm::~SearchForm() = default;

// Goes through close() because QDialog's own reject sends no close event.
void SearchForm::reject() {
    close();
}

void SearchForm::handleSearchClicked() {
    GuardQtEntry("SearchForm::handleSearchClicked", [&] {
        // The old results are replaced before the list is cleared. The clear can call
        // handleFoundListClicked with row -1, which returns at once. A null result leaves both
        // views empty.
        results_ = dorvel::RunSearch(engine_, indexPath_->text().toStdString(),
                                     request_->text().toStdString());
        foundList_->clear();
        fileRtf_->clear();
        if (results_ == nullptr)
            return;
        for (int i = 0; i < results_->Count(); ++i) {
            // Makes document i the current one, which DocName then reads.
            results_->GetNthDoc(i);
            foundList_->addItem(QString::fromStdString(results_->DocName()));
        }
    });
}

void SearchForm::handleFoundListClicked(int row) {
    GuardQtEntry("SearchForm::handleFoundListClicked", [&] {
        if (row < 0 || results_ == nullptr)
            return;
        // Filled in both cases: with the file's RTF on success, and with the reason on failure.
        std::string rtf;
        if (dorvel::FoundFileRtf(*results_, row, rtf))
            fileRtf_->setHtml(QString::fromStdString(ui::rtfToHtml(rtf)));
        else
            fileRtf_->setPlainText(QStringLiteral("The file cannot be shown: ") +
                                   QString::fromStdString(rtf));
    });
}
