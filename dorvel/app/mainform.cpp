/*
 * Shows the engine's version and opens the index and search windows as children of this one. Each
 * is created on the first click and brought to the front on later ones. A closed window deletes
 * itself, which turns its QPointer null, so the next click makes a new one. Closing this window is
 * refused while the index window is busy.
 */
#include "dorvel/app/mainform.h"

#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "dorvel/app/indexform.h"
#include "dorvel/app/searchform.h"
#include "engine/server.h"
#include "plexor/app/qtentryguard.h"
#include "samplekit/jobstatustext.h"

MainForm::MainForm(tvxengine::Server& engine, samplekit::SampleFolders folders, QWidget* parent)
    : QWidget(parent), engine_(engine), folders_(std::move(folders)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Data Source Demo"));

    auto* title = new QLabel(QStringLiteral("Tolvenix Engine"), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() * 2);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* subtitle = new QLabel(QStringLiteral("Data source indexing demo"), this);

    auto* version = new QLineEdit(this);
    version->setObjectName(QStringLiteral("EngineVersion"));
    // Read-only rather than a label, so the version can still be selected and copied.
    version->setReadOnly(true);
    // Major 7, minor 2 and build 81 would show as "7.2 (81)".
    version->setText(QString::fromStdString(samplekit::EngineVersionDigits(
        engine_.MajorVersion(), engine_.MinorVersion(), engine_.Build())));

    auto* indexButton = new QPushButton(QStringLiteral("Index"), this);
    indexButton->setObjectName(QStringLiteral("IndexButton"));
    auto* searchButton = new QPushButton(QStringLiteral("Search"), this);
    searchButton->setObjectName(QStringLiteral("SearchButton"));
    connect(indexButton, &QPushButton::clicked, this, &MainForm::handleIndexClicked);
    connect(searchButton, &QPushButton::clicked, this, &MainForm::handleSearchClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(indexButton);
    buttons->addWidget(searchButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(version);
    layout->addLayout(buttons);
    layout->addStretch();
}

// The result is good only until that window is deleted after its close, so callers that outlast a
// close should hold it in a QPointer.
IndexForm* MainForm::OpenIndexForm() const {
    return indexForm_;
}

SearchForm* MainForm::OpenSearchForm() const {
    return searchForm_;
}

void MainForm::closeEvent(QCloseEvent* event) {
    GuardQtEntry("MainForm::closeEvent", [&] {
        if (indexForm_ != nullptr && indexForm_->Busy()) {
            // This close is refused as well, but it makes the index window request the stop and
            // remember to close. Nothing repeats the main window's own close, so the user has to
            // close it again after the job.
            indexForm_->close();
            event->ignore();
            return;
        }
        event->accept();
    });
}

void MainForm::handleIndexClicked() {
    GuardQtEntry("MainForm::handleIndexClicked", [&] {
        if (indexForm_ == nullptr)
            indexForm_ = new IndexForm(engine_, folders_, this);
        indexForm_->show();
        // show() does nothing for a window already visible, so raising and activating are what
        // bring one out from behind others.
        indexForm_->raise();
        indexForm_->activateWindow();
    });
}

void MainForm::handleSearchClicked() {
    GuardQtEntry("MainForm::handleSearchClicked", [&] {
        if (searchForm_ == nullptr)
            searchForm_ = new SearchForm(engine_, this);
        searchForm_->show();
        searchForm_->raise();
        searchForm_->activateWindow();
    });
}
