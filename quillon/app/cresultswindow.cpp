/*
 * Connects a list of found documents with a browser pane, using a CResultsController that
 * ShowResults makes anew for each set of results. Each row stores the controller's tag for its
 * document, and opening a row or stepping to a hit in another document turns a tag into a
 * ShownDocument for ShowDocument to load. Loading is asynchronous, so handleLoadFinished completes
 * the work: it sets the final title and, after a step between documents, goes to the hit. Until
 * ShowResults has run there is no controller, and opening, hit steps and sorting do nothing.
 */
#include "quillon/app/cresultswindow.h"

#include <algorithm>

#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QSplitter>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "plexor/app/qtentryguard.h"
#include "quillon/app/cmainwindow.h"
#include "quillon/mainplacement.h"

using quillon::CResultsController;
using quillon::ResultRow;
using quillon::ShownDocument;

namespace {

// The list's columns: text, share of the list's width, alignment.
struct Column {
    const char* text;
    double width;
    Qt::Alignment alignment;
};
// The shares add up to 1. Widths are cut to whole pixels: a list 333 pixels wide gives 99, 33, 133
// and 66, which leaves 2 over. The loops below use a fixed count of 4 and FillList lists its texts
// in this order, so a new column has to be added there too.
constexpr Column kColumns[] = {{"Name", 0.3, Qt::AlignLeft},
                               {"Hits", 0.1, Qt::AlignRight},
                               {"Location", 0.4, Qt::AlignLeft},
                               {"Date", 0.2, Qt::AlignLeft}};

// The list and the browser are at least this wide; the list starts this wide.
constexpr double kMinimumPaneTwips = 1500;
// A twip is 1/1440 inch, so the 1500 above comes to 100 pixels at 96 dots per inch, and 5000 to
// about 333.
constexpr double kListStartTwips = 5000;

QLabel* TitleLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // One line high: the list and the browser below take the rest of the height.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

}  // namespace

CResultsWindow::CResultsWindow(tvxengine::Server& engine, QWidget* parent)
    : QWidget(parent), engine_(engine) {
    setObjectName(QStringLiteral("frmSplitResults"));
    setAttribute(Qt::WA_DeleteOnClose);
    const int minimum = quillon::TwipsToPixels(kMinimumPaneTwips, logicalDpiX());

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    listTitle_ = TitleLabel("lblTitle0", left);
    list_ = new QTreeWidget(left);
    list_->setObjectName(QStringLiteral("list"));
    list_->setRootIsDecorated(false);
    // The controller does the sorting. If the widget reordered rows itself, their positions would
    // no longer follow the controller's order, which OpenForHitMove relies on.
    list_->setSortingEnabled(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumWidth(minimum);
    // Watches the viewport and not the list, because the viewport is the area the columns share;
    // it also shrinks when a vertical scroll bar appears.
    list_->viewport()->installEventFilter(this);
    leftLayout->addWidget(listTitle_);
    leftLayout->addWidget(list_, 1);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    browserTitle_ = TitleLabel("lblTitle1", right);
    browserTitle_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter catches the mouse release.
    browserTitle_->installEventFilter(this);
    htmlViewer_ = new QWebEngineView(right);
    htmlViewer_->setObjectName(QStringLiteral("htmlViewer"));
    htmlViewer_->setMinimumWidth(minimum);
    // Local converted pages link to the documents they came from.
    htmlViewer_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // The built-in PDF viewer needs both this setting and PluginsEnabled.
    htmlViewer_->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    htmlViewer_->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    rightLayout->addWidget(browserTitle_);
    rightLayout->addWidget(htmlViewer_, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("imgSplitter"));
    // Keeps either pane from being dragged shut, so the minimum widths set above hold.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // When the window is resized, the extra width goes to the browser and the list keeps its size.
    splitter->setStretchFactor(1, 1);
    // The list starts wide enough for its four columns; the browser takes the rest.
    splitter->setSizes({quillon::TwipsToPixels(kListStartTwips, logicalDpiX()),
                        quillon::TwipsToPixels(2 * kListStartTwips, logicalDpiX())});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this] { GuardQtEntry("CResultsWindow::OpenSelected", [&] { OpenSelected(); }); });
    connect(list_->header(), &QHeaderView::sectionClicked, this,
            &CResultsWindow::handleHeaderClicked);
    connect(htmlViewer_, &QWebEngineView::loadFinished, this, &CResultsWindow::handleLoadFinished);
}

CResultsWindow::~CResultsWindow() = default;

void CResultsWindow::ShowResults(std::shared_ptr<tvxengine::SearchResults> results) {
    // Replaces the previous controller, and with it the old sort and hit state, before anything
    // below asks for titles or rows.
    controller_ = std::make_unique<CResultsController>(engine_, std::move(results));
    listTitle_->setText(QString::fromStdString(controller_->ListTitle()));
    QStringList headers;
    for (const Column& column : kColumns)
        headers << QString::fromLatin1(column.text);
    list_->setHeaderLabels(headers);
    // The viewport may have no width before the window is laid out, so the list's own width stands
    // in. The event filter sets the columns again at the next resize.
    const int width = list_->viewport()->width() > 0 ? list_->viewport()->width() : list_->width();
    for (int i = 0; i < 4; ++i) {
        list_->setColumnWidth(i, static_cast<int>(width * kColumns[i].width));
        list_->headerItem()->setTextAlignment(i, kColumns[i].alignment | Qt::AlignVCenter);
    }
    // With the widget's sorting off, a tree's header does not react to clicks by default, and
    // sectionClicked would not arrive.
    list_->header()->setSectionsClickable(true);
    FillList();
    // FillList has just selected the row with tag 0, so this opens that document. With no rows
    // there is no current item and nothing opens.
    OpenSelected();
}

void CResultsWindow::FillList() {
    list_->clear();
    for (const ResultRow& row : controller_->Rows()) {
        auto* item = new QTreeWidgetItem(list_);
        const std::string texts[] = {row.name, row.hits, row.location, row.date};
        for (int i = 0; i < 4; ++i) {
            item->setText(i, QString::fromStdString(texts[i]));
            item->setTextAlignment(i, kColumns[i].alignment | Qt::AlignVCenter);
        }
        // The tag is kept in column 0 under UserRole, where SelectedTag and OpenSelected read it
        // back.
        item->setData(0, Qt::UserRole, row.tag);
        if (row.tag == 0)
            list_->setCurrentItem(item);
    }
}

std::shared_ptr<tvxengine::SearchResults> CResultsWindow::SharedResults() const {
    return controller_ ? controller_->SharedResults() : nullptr;
}

// Gives -1 for no selection, which cannot be mistaken for tag 0, the row FillList selects.
int CResultsWindow::SelectedTag() const {
    const QTreeWidgetItem* item = list_->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void CResultsWindow::OpenSelected() {
    QTreeWidgetItem* item = list_->currentItem();
    if (!controller_ || !item)
        return;
    const ShownDocument shown = controller_->Open(item->data(0, Qt::UserRole).toInt());
    // On an error the browser, its title and the selection stay as they were.
    if (!shown.error.empty()) {
        QMessageBox::warning(this, QStringLiteral("quillon"), QString::fromStdString(shown.error));
        return;
    }
    ShowDocument(shown);
}

void CResultsWindow::ShowDocument(const ShownDocument& shown) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(shown.file));
    // The fragment's first character is dropped because QUrl adds the '#' itself: "#hit3" is set
    // as "hit3". DecodedMode takes the rest literally, so a percent sign is not read as an escape.
    if (!shown.fragment.empty())
        url.setFragment(QString::fromStdString(shown.fragment.substr(1)), QUrl::DecodedMode);
    htmlViewer_->load(url);
    // Shown at once, while the page is still loading; handleLoadFinished sets the title again from
    // the address reached.
    browserTitle_->setText(QString::fromStdString(shown.title));
}

void CResultsWindow::GoToNextHit() {
    if (!controller_)
        return;
    // The controller moves its hit position first. An openTag of 0 or more means the hit is in
    // another document, which must be loaded; a negative one means it is in the shown page, where
    // running the script is enough.
    const CResultsController::HitMove move = controller_->NextHit();
    if (move.openTag >= 0)
        OpenForHitMove(move);
    else
        GoToHit();
}

void CResultsWindow::GoToPrevHit() {
    if (!controller_)
        return;
    const CResultsController::HitMove move = controller_->PreviousHit();
    if (move.openTag >= 0)
        OpenForHitMove(move);
    else
        GoToHit();
}

void CResultsWindow::OpenForHitMove(const CResultsController::HitMove& move) {
    const ShownDocument shown = controller_->OpenForHitMove(move);
    if (!shown.error.empty()) {
        QMessageBox::warning(this, QStringLiteral("quillon"), QString::fromStdString(shown.error));
        return;
    }
    // The tag is used as a row position, so Rows() must give the rows in tag order. Selecting the
    // row does not open it, since only a double click is connected to that.
    if (QTreeWidgetItem* item = list_->topLevelItem(move.openTag))
        list_->setCurrentItem(item);
    // Set before the load starts, so that handleLoadFinished finds it. The script can't run now,
    // as the new page is not there yet.
    hitAfterLoad_ = true;
    ShowDocument(shown);
}

void CResultsWindow::GoToHit() {
    // Runs in the page without waiting. It uses controller_ unchecked, so callers must have made
    // sure there is one.
    htmlViewer_->page()->runJavaScript(QString::fromStdString(controller_->Hits().Script()));
}

bool CResultsWindow::eventFilter(QObject* watched, QEvent* event) {
    // The columns keep their shares of the list's width as it changes.
    if (watched == list_->viewport() && event->type() == QEvent::Resize &&
        list_->viewport()->width() > 0) {
        for (int i = 0; i < 4; ++i)
            list_->setColumnWidth(i,
                                  static_cast<int>(list_->viewport()->width() * kColumns[i].width));
    }
    if (watched == browserTitle_ && event->type() == QEvent::MouseButtonRelease) {
        GuardQtEntry("CResultsWindow::GoToNextHit", [&] { GoToNextHit(); });
        // The release is consumed and doesn't reach the label. Any mouse button counts as a click.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CResultsWindow::handleHeaderClicked(int section) {
    GuardQtEntry("CResultsWindow::handleHeaderClicked", [&] {
        if (!controller_)
            return;
        // The controller counts columns from 1 and the header from 0: a click on Hits, section 1,
        // sorts by column 2. The direction is asked for afterwards, because the sort may have
        // changed it.
        controller_->SortByColumn(section + 1);
        list_->header()->setSortIndicatorShown(true);
        list_->header()->setSortIndicator(
            section, controller_->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
        // Rebuilding the list selects the row with tag 0 again, but the browser keeps the document
        // it was showing.
        FillList();
    });
}

void CResultsWindow::handleLoadFinished(bool ok) {
    GuardQtEntry("CResultsWindow::handleLoadFinished", [&] {
        if (controller_) {
            const QUrl url = htmlViewer_->url();
            const QString location =
                url.isLocalFile()
                    ? url.toLocalFile() +
                          (url.hasFragment() ? QLatin1Char('#') + url.fragment() : QString())
                    : url.toString();
            browserTitle_->setText(
                QString::fromStdString(controller_->TitleForLocation(location.toStdString())));
        }
        if (hitAfterLoad_ && ok) {
            hitAfterLoad_ = false;
            GoToHit();
        }
        // Sent last, so a listener already finds the new title set and any script for the hit
        // started.
        emit documentLoaded(ok);
    });
}

QString CResultsWindow::ExecBrowserCommand(int command) {
    switch (command) {
        case CMainWindow::kSaveAs: {
            const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save As"));
            if (!path.isEmpty())
                htmlViewer_->page()->save(path, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
            return {};
        }
        case CMainWindow::kPrint: {
            QPrintDialog dialog(&printer_, this);
            // Printing goes on after this call returns and still uses the printer, which is why
            // printer_ is a member and not a local. Sharing it also carries page setup choices
            // over to printing and preview.
            if (dialog.exec() == QDialog::Accepted)
                htmlViewer_->print(&printer_);
            return {};
        }
        case CMainWindow::kPrintPreview: {
            QPrintPreviewDialog preview(&printer_, this);
            connect(
                &preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
                    // The preview needs the pages before it returns; the web engine prints in the
                    // background and says when it is done.
                    QEventLoop loop;
                    // Connected before print() so the finishing signal can't be missed; without it
                    // the loop would not end.
                    connect(htmlViewer_, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
                    htmlViewer_->print(printer);
                    loop.exec();
                });
            preview.exec();
            return {};
        }
        case CMainWindow::kPageSetup: {
            QPageSetupDialog dialog(&printer_, this);
            dialog.exec();
            return {};
        }
        default:
            // The one case that returns a text; a cancelled dialog returns an empty string, just
            // like a command that ran.
            return QStringLiteral("%1 The browser has no command of this number.").arg(command);
    }
}
