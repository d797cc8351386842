/*
 * Builds the main window of an MDI program and connects its menus and tool bar to dialogs, child
 * windows and commands. The search dialog reports finished results by a signal, and ShowResults
 * puts them into a fresh results window that takes the place of the last one. File Info, Report
 * and the browser commands work on that window through theResults_ and do nothing while there is
 * none. On closing, the search, index and merge dialogs are asked first, and each of them can keep
 * the program open.
 */
#include "quillon/app/cmainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <utility>

#include "plexor/app/qtentryguard.h"
#include "quillon/app/caboutbox.h"
#include "quillon/app/cdocumentwindow.h"
#include "quillon/app/cfileinfowindow.h"
#include "quillon/app/childwindowarranger.h"
#include "quillon/app/cindexdialog.h"
#include "quillon/app/cmergedialog.h"
#include "quillon/app/creportdialog.h"
#include "quillon/app/cresultswindow.h"
#include "quillon/app/csearchdialog.h"
#include "quillon/mainplacement.h"

using quillon::MainPlacement;
using quillon::PixelsToTwips;
using quillon::TwipsToPixels;

namespace {

constexpr const char* kNoHelp =
    "Unable to display Help Contents. There is no Help associated with this project.";

// A dialog that was closed deletes itself soon; a new one takes its place.
template <typename Dialog>
void ForgetClosed(QPointer<Dialog>& dialog) {
    // A QPointer clears itself only when its object is destroyed. A dialog that is closed but
    // still waiting for its deletion is recognised by being hidden; dropping the pointer here
    // deletes nothing.
    if (dialog && dialog->isHidden())
        dialog = nullptr;
}

// Shows a modeless dialog and brings it to the front.
template <typename Dialog>
Dialog* ShowModeless(Dialog* dialog) {
    // show() does nothing for a dialog that is already visible, so raise() and activateWindow()
    // are what bring it forward when its command is chosen again.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

}  // namespace

CMainWindow::CMainWindow(tvxengine::Server& engine, QWidget* parent)
    : QMainWindow(parent), engine_(engine) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("quillon"));
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(mdiArea_);
    CreateMenus();
    CreateToolBar();
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    ApplySavedPlacement();
}

CMainWindow::~CMainWindow() = default;

CResultsWindow* CMainWindow::Results() const {
    return theResults_;
}

// This can still be a closed dialog that awaits its deletion, since ForgetClosed runs only when a
// dialog is opened.
CSearchDialog* CMainWindow::SearchDialog() const {
    return searchDialog_;
}

// Without a timeout the message stays until another replaces or clears it, and StatusText reads it
// back.
void CMainWindow::ReportStatus(const QString& text) {
    statusBar()->showMessage(text);
}

QString CMainWindow::StatusText() const {
    return statusBar()->currentMessage();
}

// The placement is stored in twips, 1440 to the inch, and so does not depend on the screen's
// resolution. At 96 DPI a stored width of 9600 twips becomes 640 pixels.
void CMainWindow::ApplySavedPlacement() {
    const MainPlacement placement = MainPlacement::Read();
    const double dpiX = logicalDpiX();
    const double dpiY = logicalDpiY();
    move(TwipsToPixels(placement.left, dpiX), TwipsToPixels(placement.top, dpiY));
    resize(TwipsToPixels(placement.width, dpiX), TwipsToPixels(placement.height, dpiY));
}

// The reverse of ApplySavedPlacement, each axis with its own DPI. x() and y() include the window
// frame while width() and height() do not, which is also how move() and resize() take them, so the
// window does not creep from one run to the next.
void CMainWindow::SavePlacement() const {
    const double dpiX = logicalDpiX();
    const double dpiY = logicalDpiY();
    MainPlacement placement;
    placement.left = static_cast<float>(PixelsToTwips(x(), dpiX));
    placement.top = static_cast<float>(PixelsToTwips(y(), dpiY));
    placement.width = static_cast<float>(PixelsToTwips(width(), dpiX));
    placement.height = static_cast<float>(PixelsToTwips(height(), dpiY));
    placement.Write();
}

void CMainWindow::closeEvent(QCloseEvent* event) {
    GuardQtEntry("CMainWindow::closeEvent", [&] {
        // A running search or index job keeps its dialog, and so the program, open.
        const QPointer<QWidget> dialogs[] = {searchDialog_.data(), indexDialog_.data(),
                                             mergeDialog_.data()};
        // The entries are QPointers, so a dialog that is destroyed while an earlier one closes
        // reads as null here.
        for (const QPointer<QWidget>& dialog : dialogs) {
            // close() returns false when the dialog's closeEvent ignored the event, as
            // CIndexJobDialog does while its job runs. Dialogs earlier in the list have been
            // closed by then and stay closed.
            if (dialog && !dialog->close()) {
                event->ignore();
                return;
            }
        }
        // For a minimised window nothing is written, so the placement stored before it stays in
        // force.
        if (!isMinimized())
            SavePlacement();
        // Comes after the dialogs have agreed, so that a refused exit leaves the child windows
        // open.
        mdiArea_->closeAllSubWindows();
        event->accept();
    });
}

void CMainWindow::CodeGoesHere(const QString& what) {
    QMessageBox::information(this, windowTitle(), what + QStringLiteral(" Code goes here!"));
}

void CMainWindow::CreateMenus() {
    // Makes an action, names it and gives it its shortcut; the default, an empty key sequence,
    // means none. The action is returned so that the helpers below can connect it.
    auto add = [this](QMenu* menu, const char* name, const QString& text,
                      const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        return action;
    };
    // The text is captured by value because the outer lambda runs long after CreateMenus has
    // returned. The inner one is only passed to the guard, so it can refer to the outer one's
    // copy.
    auto stub = [this](QAction* action, const QString& what) {
        connect(action, &QAction::triggered, this,
                [this, what] { GuardQtEntry("CMainWindow stub", [&] { CodeGoesHere(what); }); });
    };
    auto browserCommand = [this](QAction* action, int command) {
        connect(action, &QAction::triggered, this, [this, command] {
            GuardQtEntry("CMainWindow::ExecBrowserCommand", [&] { ExecBrowserCommand(command); });
        });
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    connect(add(file, "mnuFileNew", QStringLiteral("&New"), QKeySequence(QStringLiteral("Ctrl+N"))),
            &QAction::triggered, this, &CMainWindow::handleNewWindow);
    connect(
        add(file, "mnuFileOpen", QStringLiteral("&Open"), QKeySequence(QStringLiteral("Ctrl+O"))),
        &QAction::triggered, this, &CMainWindow::handleOpen);
    stub(add(file, "mnuFileClose", QStringLiteral("&Close")), QStringLiteral("Close"));
    file->addSeparator();
    // The browser commands act on the current results window, looked up when the command is chosen
    // and not when the menu is built.
    browserCommand(add(file, "mnuFileSaveAs", QStringLiteral("Save &As...")), kSaveAs);
    stub(add(file, "mnuFileSaveAll", QStringLiteral("Save A&ll")), QStringLiteral("Save All"));
    file->addSeparator();
    stub(add(file, "mnuFileProperties", QStringLiteral("Propert&ies")),
         QStringLiteral("Properties"));
    file->addSeparator();
    browserCommand(add(file, "mnuFilePageSetup", QStringLiteral("Page Set&up...")), kPageSetup);
    browserCommand(add(file, "mnuFilePrintPreview", QStringLiteral("Print Pre&view")),
                   kPrintPreview);
    browserCommand(add(file, "mnuFilePrint", QStringLiteral("&Print..."),
                       QKeySequence(QStringLiteral("Ctrl+P"))),
                   kPrint);
    file->addSeparator();
    stub(add(file, "mnuFileSend", QStringLiteral("Sen&d...")), QStringLiteral("Send"));
    file->addSeparator();
    // Exit goes through closeEvent like the title bar's close button, so a running job can refuse
    // it as well.
    connect(add(file, "mnuFileExit", QStringLiteral("E&xit")), &QAction::triggered, this,
            &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    stub(add(edit, "mnuEditUndo", QStringLiteral("&Undo"), QKeySequence(QStringLiteral("Ctrl+Z"))),
         QStringLiteral("Undo"));
    edit->addSeparator();
    stub(add(edit, "mnuEditCut", QStringLiteral("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X"))),
         QStringLiteral("Cut"));
    stub(add(edit, "mnuEditCopy", QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C"))),
         QStringLiteral("Copy"));
    stub(
        add(edit, "mnuEditPaste", QStringLiteral("&Paste"), QKeySequence(QStringLiteral("Ctrl+V"))),
        QStringLiteral("Paste"));
    stub(add(edit, "mnuEditPasteSpecial", QStringLiteral("Paste &Special...")),
         QStringLiteral("Paste Special"));

    // The top-level commands.
    auto command = [this](const char* name, const QString& text) {
        // The action sits in the menu bar itself with no menu under it, so a single click carries
        // it out.
        QAction* action = menuBar()->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    connect(command("mnuIndex", QStringLiteral("&Index!")), &QAction::triggered, this,
            [this] { GuardQtEntry("CMainWindow::OpenIndexDialog", [&] { OpenIndexDialog(); }); });
    connect(command("mnuMerge", QStringLiteral("&Merge!")), &QAction::triggered, this,
            [this] { GuardQtEntry("CMainWindow::OpenMergeDialog", [&] { OpenMergeDialog(); }); });
    connect(command("mnuSearch", QStringLiteral("&Search!")), &QAction::triggered, this,
            [this] { GuardQtEntry("CMainWindow::OpenSearchDialog", [&] { OpenSearchDialog(); }); });
    connect(command("mnuReport", QStringLiteral("&Report!")), &QAction::triggered, this,
            [this] { GuardQtEntry("CMainWindow::MakeReport", [&] { MakeReport(); }); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    QAction* toolbar = add(view, "mnuViewToolbar", QStringLiteral("&Toolbar"));
    toolbar->setCheckable(true);
    // Set before toggled is connected. CreateToolBar runs after this method, so a signal sent now
    // would reach the lambda before toolBar_ is set.
    toolbar->setChecked(true);
    connect(toolbar, &QAction::toggled, this, [this](bool on) { toolBar_->setVisible(on); });
    QAction* status = add(view, "mnuViewStatusBar", QStringLiteral("Status &Bar"));
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
    view->addSeparator();
    connect(add(view, "mnuViewFileInfo", QStringLiteral("File &Info"),
                QKeySequence(QStringLiteral("Ctrl+I"))),
            &QAction::triggered, this,
            [this] { GuardQtEntry("CMainWindow::ShowFileInfo", [&] { ShowFileInfo(); }); });
    view->addSeparator();
    stub(add(view, "mnuViewRefresh", QStringLiteral("&Refresh")), QStringLiteral("Refresh"));
    add(view, "mnuViewOptions", QStringLiteral("&Options..."));
    add(view, "mnuViewWebBrowser", QStringLiteral("&Web Browser"));

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("mnuWindow"));
    stub(add(window, "mnuWindowNewWindow", QStringLiteral("&New Window")),
         QStringLiteral("New Window"));
    window->addSeparator();
    // Each action carries its arrangement by value, and the windows are gathered only when the
    // command runs.
    auto arrange = [this](QAction* action, ChildWindowArrangement arrangement) {
        connect(action, &QAction::triggered, this, [this, arrangement] {
            GuardQtEntry("CMainWindow arrange",
                         [&] { ArrangeChildWindows(*mdiArea_, arrangement); });
        });
    };
    arrange(add(window, "mnuWindowCascade", QStringLiteral("&Cascade")),
            ChildWindowArrangement::kCascade);
    arrange(add(window, "mnuWindowTileHorizontal", QStringLiteral("Tile &Horizontal")),
            ChildWindowArrangement::kTileHorizontal);
    arrange(add(window, "mnuWindowTileVertical", QStringLiteral("Tile &Vertical")),
            ChildWindowArrangement::kTileVertical);
    arrange(add(window, "mnuWindowArrangeIcons", QStringLiteral("&Arrange Icons")),
            ChildWindowArrangement::kArrangeIcons);
    window->addSeparator();
    // The open child windows, as the window list of an MDI program shows them.
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        // The entries are made anew each time the menu opens, so titles, numbers and the tick are
        // current without following each window's changes.
        GuardQtEntry("CMainWindow window list", [&] {
            // actions() returns a list of its own, so deleting an action, which also takes it out
            // of the menu, does not disturb the loop. Only entries marked with the property go;
            // for the fixed commands it is unset and reads as false.
            for (QAction* old : window->actions())
                if (old->property("childWindow").toBool())
                    delete old;
            int number = 1;
            for (QMdiSubWindow* child : mdiArea_->subWindowList()) {
                // The third window, titled "about:blank", is listed as "&3 about:blank", so that
                // the 3 key chooses it.
                QAction* item = window->addAction(
                    QStringLiteral("&%1 %2").arg(number++).arg(child->windowTitle()));
                item->setProperty("childWindow", true);
                item->setCheckable(true);
                item->setChecked(child == mdiArea_->activeSubWindow());
                // The child window is the context of the connection, which therefore ends with it:
                // the lambda cannot run with a pointer to a destroyed window.
                connect(item, &QAction::triggered, child,
                        [this, child] { mdiArea_->setActiveSubWindow(child); });
            }
        });
    });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(add(help, "mnuHelpContents", QStringLiteral("&Contents")), &QAction::triggered, this,
            &CMainWindow::handleHelp);
    connect(add(help, "mnuHelpSearchForHelpOn", QStringLiteral("&Search For Help On...")),
            &QAction::triggered, this, &CMainWindow::handleHelp);
    help->addSeparator();
    connect(add(help, "mnuHelpAbout", QStringLiteral("&About quillon...")), &QAction::triggered,
            this, &CMainWindow::handleAbout);
}

void CMainWindow::CreateToolBar() {
    toolBar_ = addToolBar(QStringLiteral("Toolbar"));
    toolBar_->setObjectName(QStringLiteral("tbToolBar"));
    QStyle* style = QApplication::style();
    // One row for each button. The key is its text, the end of its object name and what the
    // branches below compare; SP_CustomBase as the fallback means that the style has no fitting
    // icon.
    struct Button {
        const char* key;
        const char* tip;
        const char* themeIcon;
        QStyle::StandardPixmap fallback;
    };
    const Button buttons[] = {
        {"Open", "Open", "document-open", QStyle::SP_DialogOpenButton},
        {"Save", "Save", "document-save", QStyle::SP_DialogSaveButton},
        {"Print", "Print", "document-print", QStyle::SP_CustomBase},
        {"Cut", "Cut", "edit-cut", QStyle::SP_CustomBase},
        {"Copy", "Copy", "edit-copy", QStyle::SP_CustomBase},
        {"Paste", "Paste", "edit-paste", QStyle::SP_CustomBase},
        {"Bold", "Bold", "format-text-bold", QStyle::SP_CustomBase},
        {"Italic", "Italic", "format-text-italic", QStyle::SP_CustomBase},
        {"Underline", "Underline", "format-text-underline", QStyle::SP_CustomBase},
        {"Left", "Left Justify", "format-justify-left", QStyle::SP_CustomBase},
        {"Center", "Center", "format-justify-center", QStyle::SP_CustomBase},
        {"Right", "Right Justify", "format-justify-right", QStyle::SP_CustomBase},
    };
    for (const Button& button : buttons) {
        const QString key = QString::fromLatin1(button.key);
        // The desktop's icon, else the style's where it has a fitting one, else the text: a
        // row of identical stand-in icons would tell the user nothing.
        QIcon icon = QIcon::fromTheme(QString::fromLatin1(button.themeIcon));
        // Without a theme icon, Save takes the style's save icon, while Bold keeps an empty icon
        // and its button shows the text.
        if (icon.isNull() && button.fallback != QStyle::SP_CustomBase) {
            icon = style->standardIcon(button.fallback);
        }
        QAction* action = toolBar_->addAction(icon, key);
        action->setObjectName(QStringLiteral("tb") + key);
        action->setToolTip(QString::fromLatin1(button.tip));
        // The choice goes by key and not by position, so the rows can change places without
        // changing what a button does.
        if (key == QLatin1String("Open")) {
            connect(action, &QAction::triggered, this, &CMainWindow::handleOpen);
        } else if (key == QLatin1String("Print")) {
            connect(action, &QAction::triggered, this, [this] {
                GuardQtEntry("CMainWindow::ExecBrowserCommand",
                             [&] { ExecBrowserCommand(kPrint); });
            });
        } else {
            // The key is a local of this pass of the loop, so the lambda needs its own copy.
            connect(action, &QAction::triggered, this, [this, key] {
                GuardQtEntry("CMainWindow toolbar", [&] { CodeGoesHere(key); });
            });
        }
    }
}

void CMainWindow::handleOpen() {
    GuardQtEntry("CMainWindow::handleOpen", [&] {
        // The chosen name is read and nothing more is done with it.
        const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                                          QStringLiteral("All Files (*)"));
        Q_UNUSED(name);
    });
}

void CMainWindow::handleNewWindow() {
    GuardQtEntry("CMainWindow::handleNewWindow",
                 [&] { NewDocumentWindow(QStringLiteral("about:blank")); });
}

// addSubWindow wraps the widget in a frame that becomes its parent. Closing the frame deletes
// both, so a caller's plain pointer to the widget is good only while the child window is open.
void CMainWindow::AddChild(QWidget* window) {
    QMdiSubWindow* child = mdiArea_->addSubWindow(window);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->show();
}

// The window is placed in the area and shown before it is sent to the address. The area owns it,
// not the caller.
CDocumentWindow* CMainWindow::NewDocumentWindow(const QString& address) {
    auto* window = new CDocumentWindow;
    AddChild(window);
    window->Navigate(address);
    return window;
}

// Makes the window on demand and otherwise returns the present one, so that later reports go to
// the same window.
CDocumentWindow* CMainWindow::ReportWindow() {
    if (!reportWindow_) {
        reportWindow_ = new CDocumentWindow;
        AddChild(reportWindow_);
    }
    return reportWindow_;
}

CFileInfoWindow* CMainWindow::FileInfoWindow() const {
    return fileInfoWindow_;
}

void CMainWindow::ShowFileInfo() {
    // The tag of the selected row serves as the index of the item in the results; a negative one
    // means that no item is selected.
    if (!theResults_ || theResults_->SelectedTag() < 0)
        return;
    // One window is kept and filled again for each request.
    if (!fileInfoWindow_)
        fileInfoWindow_ = new CFileInfoWindow(engine_, this);
    // Filled before it is brought to the front. The results are shared, so they outlive the
    // results window when a new search replaces it.
    fileInfoWindow_->ShowFileInfo(theResults_->SharedResults(), theResults_->SelectedTag());
    ShowModeless(fileInfoWindow_.data());
}

void CMainWindow::MakeReport() {
    if (!theResults_ || theResults_->SelectedTag() < 0)
        return;
    // The dialog gets the item selected at this moment, so a later change of selection does not
    // alter its report. ReportWindow is passed as a callback, so no report window is opened before
    // the dialog calls it.
    auto* dialog = new CReportDialog(
        theResults_->SharedResults(), theResults_->SelectedTag(), [this] { return ReportWindow(); },
        this);
    ShowModeless(dialog);
}

void CMainWindow::handleAbout() {
    GuardQtEntry("CMainWindow::handleAbout", [&] {
        // exec() returns only when the box is closed, so the box can live on the stack.
        CAboutBox box(engine_, this);
        box.exec();
    });
}

void CMainWindow::handleHelp() {
    GuardQtEntry("CMainWindow::handleHelp", [&] {
        QMessageBox::information(this, windowTitle(), QString::fromLatin1(kNoHelp));
    });
}

// Returns the one search dialog, making it if there is none or the last one was closed.
CSearchDialog* CMainWindow::OpenSearchDialog() {
    ForgetClosed(searchDialog_);
    if (!searchDialog_) {
        searchDialog_ = new CSearchDialog(engine_, this);
        // Connected only when a dialog is made. Connecting at each opening would report every
        // status and show every result several times.
        connect(searchDialog_, &CSearchDialog::statusReported, this, &CMainWindow::ReportStatus);
        // The lambda has its own copy of the shared pointer, so moving it on to ShowResults takes
        // nothing from the sender.
        connect(searchDialog_, &CSearchDialog::resultsReady, this,
                [this](std::shared_ptr<tvxengine::SearchResults> results, const QString& request) {
                    GuardQtEntry("CMainWindow::ShowResults",
                                 [&] { ShowResults(std::move(results), request.toStdString()); });
                });
    }
    return ShowModeless(searchDialog_.data());
}

// A dialog that is still open is brought forward with its fields and its running job as they are;
// a new one reads the saved fields when it is made.
CIndexDialog* CMainWindow::OpenIndexDialog() {
    ForgetClosed(indexDialog_);
    if (!indexDialog_)
        indexDialog_ = new CIndexDialog(engine_);
    return ShowModeless(indexDialog_.data());
}

CMergeDialog* CMainWindow::OpenMergeDialog() {
    ForgetClosed(mergeDialog_);
    if (!mergeDialog_)
        mergeDialog_ = new CMergeDialog(engine_, this);
    return ShowModeless(mergeDialog_.data());
}

// Shows the results in a new child window and removes the last one, so that there is at most one
// for the commands to work on.
void CMainWindow::ShowResults(std::shared_ptr<tvxengine::SearchResults> results,
                              const std::string& request) {
    if (theResults_) {
        // The parent of the results widget is the frame that addSubWindow made; the frame has to
        // go, and takes the widget with it.
        QMdiSubWindow* old = qobject_cast<QMdiSubWindow*>(theResults_->parentWidget());
        // Cleared first, so that nothing that runs while the old window closes can use it.
        theResults_ = nullptr;
        if (old) {
            old->close();
            // close() has only scheduled the deletion. Deleting the frame now takes it out of the
            // area before the new one is added, and Qt drops the scheduled deletion along with the
            // object.
            delete old;
        }
    }
    // AddChild is not used because it shows the window at once; this one is filled and titled
    // first and then shown maximised.
    auto* window = new CResultsWindow(engine_);
    QMdiSubWindow* child = mdiArea_->addSubWindow(window);
    child->setAttribute(Qt::WA_DeleteOnClose);
    window->ShowResults(std::move(results));
    // Outer spaces are removed for the title only: the request "  budget " gives "Search Results:
    // budget".
    const QString trimmed = QString::fromStdString(request).trimmed();
    child->setWindowTitle(QStringLiteral("Search Results: ") + trimmed);
    child->showMaximized();
    // Set last, so that the commands find the window only once it holds its results.
    theResults_ = window;
}

// Passes the command number on unchanged. The results window answers with an error text, and an
// empty one means that there is nothing to tell the user.
void CMainWindow::ExecBrowserCommand(int command) {
    if (!theResults_)
        return;
    const QString error = theResults_->ExecBrowserCommand(command);
    if (!error.isEmpty())
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Error: ") + error);
}
