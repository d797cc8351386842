/*
 * Sends the typed request to the engine and lists the names of the documents it finds. The index
 * path is filled in once, from the setting that the index dialog saves when it closes, and can be
 * edited before each search. handleSearch builds a new job for every click and runs it to its end
 * before returning, so the dialog does not respond meanwhile.
 */
#include "velmora/app/csearchdialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "samplekit/demosettings.h"

CSearchDialog::CSearchDialog(tvxengine::Server& engine, QWidget* parent)
    : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("SearchDialog"));
    setWindowTitle(QStringLiteral("Search"));
    // Deletes the dialog on close, so it must be created with new, as CMainDialog does.
    setAttribute(Qt::WA_DeleteOnClose);

    request_ = new QLineEdit(this);
    request_->setObjectName(QStringLiteral("Request"));
    indexPath_ = new QLineEdit(this);
    indexPath_->setObjectName(QStringLiteral("IndexPath"));
    auto* search = new QPushButton(QStringLiteral("Search"), this);
    search->setObjectName(QStringLiteral("SearchButton"));
    // Makes Enter in either text box start the search.
    search->setDefault(true);
    foundList_ = new QListWidget(this);
    foundList_->setObjectName(QStringLiteral("FoundList"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Search Request"), this), 0, 0);
    layout->addWidget(request_, 0, 1);
    layout->addWidget(search, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Index to Search"), this), 1, 0);
    layout->addWidget(indexPath_, 1, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Retrieved Records"), this), 2, 0, 1, 3);
    layout->addWidget(foundList_, 3, 0, 1, 3);
    resize(560, 420);

    connect(search, &QPushButton::clicked, this, &CSearchDialog::handleSearch);
    indexPath_->setText(QString::fromStdString(samplekit::DemoSettings::GetSetting(
        samplekit::kDemoApplication, samplekit::kSettingsSection, "IndexPath", "")));
}

void CSearchDialog::handleSearch() {
    try {
        std::unique_ptr<tvxengine::SearchJob> job = engine_.NewSearchJob();
        // The path is passed inside double quotes: /data/my index goes to the job as "/data/my
        // index".
        job->SetIndexesToSearch("\"" + indexPath_->text().toStdString() + "\"");
        job->SetResultsInMemory(true);
        job->SetMaxFilesToRetrieve(100);
        job->SetRequest(request_->text().toStdString());
        job->Execute();
        const std::shared_ptr<tvxengine::SearchResults> results = job->Results();
        // Without a results object nothing is added and the list stays as it was.
        if (!results)
            return;
        for (int i = 0; i < results->Count(); ++i) {
            // Selects the document that DocName then reads, so the two calls must stay in this
            // order. Three hits append three names, and repeating the search appends three more.
            results->GetNthDoc(i);
            foundList_->addItem(QString::fromStdString(results->DocName()));
        }
    } catch (...) {
    }
}
