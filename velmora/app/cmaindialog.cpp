/*
 * Shows the engine's version and opens index and search dialogs as children of this window,
 * without blocking it. Each click creates a new dialog, and the QPointer members follow just the
 * latest of each kind. Closing is the delicate part: closeEvent passes the close to the children,
 * and if an index job is running it refuses and sets closeAfterJob_. The destroyed signal of an
 * index dialog then triggers the close again.
 */
#include "velmora/app/cmaindialog.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/server.h"
#include "samplekit/jobstatustext.h"
#include "velmora/app/cindexdialog.h"
#include "velmora/app/csearchdialog.h"

// The engine must outlive this window and its dialogs, which all hold references to it. The path
// and prompt are kept to be handed to each new index dialog.
CMainDialog::CMainDialog(tvxengine::Server& engine, std::string defaultIndex,
                         ConnectionPrompt prompt, QWidget* parent)
    : QDialog(parent),
      engine_(engine),
      defaultIndex_(std::move(defaultIndex)),
      prompt_(std::move(prompt)) {
    setObjectName(QStringLiteral("MainDialog"));
    setWindowTitle(QStringLiteral("ADO Demo"));

    auto* title = new QLabel(QStringLiteral("Tolvenix Engine"), this);
    QFont large = title->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 2);
    title->setFont(large);
    auto* subtitle = new QLabel(QStringLiteral("ADO Indexing and Searching Demo"), this);
    auto* version = new QLineEdit(this);
    version->setObjectName(QStringLiteral("EngineVersion"));
    version->setReadOnly(true);
    version->setText(QString::fromStdString(samplekit::EngineVersionDigits(
        engine_.MajorVersion(), engine_.MinorVersion(), engine_.Build())));
    auto* index = new QPushButton(QStringLiteral("Index a database"), this);
    index->setObjectName(QStringLiteral("IndexButton"));
    auto* search = new QPushButton(QStringLiteral("Search"), this);
    search->setObjectName(QStringLiteral("SearchButton"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(title, 0, 0, 1, 2);
    layout->addWidget(subtitle, 1, 0, 1, 2);
    layout->addWidget(version, 2, 0, 1, 2);
    layout->addWidget(index, 3, 0);
    layout->addWidget(search, 3, 1);

    connect(index, &QPushButton::clicked, this, &CMainDialog::handleIndex);
    connect(search, &QPushButton::clicked, this, &CMainDialog::handleSearch);
}

CMainDialog::~CMainDialog() {
    // The dialogs go with this window: their going must not close it again.
    closeAfterJob_ = false;
}

// Null before the first click and again once that dialog has been deleted, as QPointer clears
// itself.
CIndexDialog* CMainDialog::IndexDialog() const {
    return indexDialog_.data();
}

CSearchDialog* CMainDialog::SearchDialog() const {
    return searchDialog_.data();
}

void CMainDialog::handleIndex() {
    try {
        // A further click repoints indexDialog_ while the earlier dialog lives on as a child, so
        // closeEvent searches the children instead of using this pointer.
        indexDialog_ = new CIndexDialog(engine_, defaultIndex_, prompt_, this);
        // A close put off for a running job happens once its dialog has gone.
        connect(indexDialog_, &QObject::destroyed, this, [this] {
            // With two jobs running, the first dialog to go calls close, which finds the other one
            // busy and is put off again; the last one lets the window close.
            if (closeAfterJob_)
                close();
        });
        indexDialog_->show();
    } catch (...) {
    }
}

void CMainDialog::handleSearch() {
    try {
        searchDialog_ = new CSearchDialog(engine_, this);
        searchDialog_->show();
    } catch (...) {
    }
}

void CMainDialog::reject() {
    close();
}

void CMainDialog::closeEvent(QCloseEvent* event) {
    try {
        // QDialog's own closeEvent would call reject(), which closes: the close is decided here.
        const QList<CIndexDialog*> indexDialogs =
            findChildren<CIndexDialog*>(QString(), Qt::FindDirectChildrenOnly);
        // Read before any dialog is asked to close, so the decision rests on the state at the
        // moment of the request.
        bool jobRuns = false;
        for (CIndexDialog* dialog : indexDialogs)
            jobRuns = jobRuns || dialog->Busy();
        // Each index dialog is closed; one whose job runs refuses, stops its job at once and
        // closes when the job has returned.
        for (CIndexDialog* dialog : indexDialogs)
            dialog->close();
        if (jobRuns) {
            // Search dialogs stay open in this case; they are closed on the later pass that finds
            // no job running.
            closeAfterJob_ = true;
            event->ignore();
            return;
        }
        for (CSearchDialog* dialog :
             findChildren<CSearchDialog*>(QString(), Qt::FindDirectChildrenOnly))
            dialog->close();
        event->accept();
    } catch (...) {
        // On an exception the window stays open, so the user can try again.
        event->ignore();
    }
}
