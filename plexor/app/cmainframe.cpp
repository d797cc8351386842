/*
 * Runs the main window: it builds the bars and panes, keeps the page windows in an MDI area, and
 * carries out commands. A triggered action or a posted event ends in runCommand, which offers the
 * command to the active view, the frame and the application until one takes it. Opening,
 * activating or destroying a page window leads to updateMenus, which picks the menu set and
 * refreshes command states and the caption. Closing the window and quitting the application both
 * lead to one guarded save of the bars and placement.
 */
#include "plexor/app/cmainframe.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "plexor/app/caboutdlg.h"
#include "plexor/app/cchildframe.h"
#include "plexor/app/ccustomizedlg.h"
#include "plexor/app/cdockpanewnd.h"
#include "plexor/app/cplxcommandevent.h"
#include "plexor/app/cplxdoc.h"
#include "plexor/app/cplxtheme.h"
#include "plexor/app/plxcommandicon.h"
#include "plexor/app/qtentryguard.h"
#include "plexor/clocalbrowser.h"
#include "plexor/painttheme.h"

using namespace common;

namespace {

CMainFrame* g_mainFrame = nullptr;

// Caption string 128 and application title string 57344.
const char kCaption[] = "Viewer";
const char kApplicationTitle[] = "plexor";

}  // namespace

CMainFrame::CMainFrame(CLocalBrowser& browser, DDebugLog& log, QWidget* parent)
    : QMainWindow(parent), browser_(browser), log_(log) {
    // The latest frame built becomes the current one; the destructor clears the pointer only if it
    // still names the frame being destroyed.
    g_mainFrame = this;
    setObjectName("MainFrame");
    setWindowIcon(PlxCommandIcon::For(PlxCommand::Search, style()));
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName("MDIClient");
    setCentralWidget(mdiArea_);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &CMainFrame::handleSubWindowActivated);

    // The order matters: menus and toolbar are put together from the actions, the toolbar also
    // looks up its own action, and setTheme checks a theme action and colours the panes, so all of
    // these exist before it runs.
    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    createDockPanes();
    setTheme(PaintTheme::ForPaintTheme(PaintTheme::kStartPaintTheme)->command);
    restoreCommandBars();
    updateMenus();
    updateTitle();
    resize(800, 600);

    connect(qApp, &QCoreApplication::aboutToQuit, this, &CMainFrame::handleAboutToQuit);
}

CMainFrame::~CMainFrame() {
    // The page windows and the client area go after this part of the frame; they must not
    // call back into it while they do.
    for (CChildFrame* frame : childFrames())
        frame->disconnect(this);
    mdiArea_->disconnect(this);
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

CMainFrame* CMainFrame::current() {
    return g_mainFrame;
}

void CMainFrame::setCommandRouting(CommandRouting routing) {
    routing_ = std::move(routing);
}

// --- Page windows ---

CChildFrame* CMainFrame::addChildFrame(QWidget* view, CplxDoc* doc) {
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    // Decided before the new window is added, because afterwards the list is no longer empty. A
    // first window opens maximised, and a later one follows the active window's state.
    const bool maximise = mdiArea_->subWindowList().isEmpty() || (active && active->isMaximized());
    auto* frame = new CChildFrame(view, doc);
    mdiArea_->addSubWindow(frame);
    connect(frame, &QWidget::windowTitleChanged, this, &CMainFrame::updateTitle);
    connect(frame, &QMdiSubWindow::windowStateChanged, this, &CMainFrame::updateTitle);
    // Queued, because destroyed is emitted while the window is still being torn down; updateMenus
    // then counts the remaining windows from the event loop.
    connect(frame, &QObject::destroyed, this, &CMainFrame::updateMenus, Qt::QueuedConnection);
    if (maximise) {
        frame->showMaximized();
    } else {
        // A further window starts at the client area's top-left corner, as large as it can be.
        frame->setGeometry(QRect(QPoint(0, 0), mdiArea_->viewport()->size()));
        frame->show();
    }
    mdiArea_->setActiveSubWindow(frame);
    updateMenus();
    updateTitle();
    return frame;
}

CChildFrame* CMainFrame::activeChildFrame() const {
    // currentSubWindow, unlike activeSubWindow, still names the page window while another
    // program has the focus, so commands posted at start-up reach their view.
    return qobject_cast<CChildFrame*>(mdiArea_->currentSubWindow());
}

QWidget* CMainFrame::activeView() const {
    CChildFrame* frame = activeChildFrame();
    return frame ? frame->view() : nullptr;
}

QList<CChildFrame*> CMainFrame::childFrames() const {
    // The result is a separate list, so closeDocument can close windows while it walks it without
    // disturbing the loop.
    QList<CChildFrame*> frames;
    for (QMdiSubWindow* window : mdiArea_->subWindowList())
        if (auto* frame = qobject_cast<CChildFrame*>(window))
            frames.append(frame);
    return frames;
}

void CMainFrame::closeDocument(CplxDoc* doc) {
    for (CChildFrame* frame : childFrames())
        if (frame->document() == doc)
            frame->close();
}

void CMainFrame::handleSubWindowActivated(QMdiSubWindow*) {
    GuardQtEntry("CMainFrame::handleSubWindowActivated", [&] {
        updateMenus();
        updateTitle();
    });
}

void CMainFrame::updateMenus() {
    const bool documentOpen = !childFrames().isEmpty();
    // The menu bar is rebuilt only when it is still empty at start-up or when the first page
    // window opens or the last one goes. Clearing it takes the menus off the bar without deleting
    // them, so both sets can be put back again and again.
    if (menuBar()->actions().isEmpty() || documentOpen != showingDocumentMenu_) {
        showingDocumentMenu_ = documentOpen;
        menuBar()->clear();
        for (QMenu* menu : documentOpen ? documentMenus_ : noDocumentMenus_)
            menuBar()->addMenu(menu);
    }
    updateCommandStates();
    updateTitle();
}

void CMainFrame::updateTitle() {
    // A maximised page window adds " - [title]" to the caption itself.
    CChildFrame* frame = activeChildFrame();
    // With a page titled "Home" the caption is "Viewer - Home" while its window is not maximised.
    // Writing the title here for a maximised window too would show it twice.
    setWindowTitle(frame && !frame->isMaximized()
                       ? QStringLiteral("%1 - %2").arg(kCaption, frame->windowTitle())
                       : QString(kCaption));
}

// --- Commands ---

void CMainFrame::postCommand(PlxCommand command) {
    // The event must come from the heap, since Qt's queue takes it over and deletes it after
    // delivery.
    QCoreApplication::postEvent(this, new CPlxCommandEvent(command));
}

bool CMainFrame::runCommand(PlxCommand command) {
    // The first step that returns true ends the search, so a view can take a command the frame
    // also knows. Without an active view or an installed function the step is skipped.
    if (QWidget* view = activeView(); view && routing_.view && routing_.view(view, command))
        return true;
    if (onFrameCommand(command))
        return true;
    return routing_.application && routing_.application(command);
}

QAction* CMainFrame::commandAction(PlxCommand command) const {
    return actions_.value(static_cast<int>(command), nullptr);
}

void CMainFrame::handleActionTriggered() {
    GuardQtEntry("CMainFrame::handleActionTriggered", [&] {
        // The command number is the one createActions stored as the action's data. sender() names
        // the action only while its signal is calling this slot.
        if (auto* action = qobject_cast<QAction*>(sender()))
            runCommand(static_cast<PlxCommand>(action->data().toInt()));
    });
}

bool CMainFrame::event(QEvent* event) {
    return GuardQtEntry("CMainFrame::event", false, [&]() -> bool {
        if (event->type() == CPlxCommandEvent::eventType()) {
            runCommand(static_cast<CPlxCommandEvent*>(event)->command());
            return true;
        }
        return QMainWindow::event(event);
    });
}

bool CMainFrame::onFrameCommand(PlxCommand command) {
    // Theme commands are recognised through the theme table, so they need no case in the switch
    // below.
    if (PaintTheme::ForCommand(command)) {
        setTheme(command);
        return true;
    }
    switch (command) {
        case PlxCommand::NextTheme:
            setTheme(PaintTheme::Next(paintTheme_).command);
            return true;
        case PlxCommand::EnableDiagnostics:
            onDiagnostics();
            return true;
        case PlxCommand::Customize:
            onCustomize();
            return true;
        case PlxCommand::About:
            onAbout();
            return true;
        case PlxCommand::ViewToolbar:
            // isHidden tells whether the bar itself was hidden; isVisible would also be false
            // while the frame is not on screen. The check mark is then set from the result,
            // because a click has already flipped it but a posted command has not.
            toolBar_->setHidden(!toolBar_->isHidden());
            commandAction(command)->setChecked(!toolBar_->isHidden());
            return true;
        case PlxCommand::ViewStatusBar:
            statusBar()->setHidden(!statusBar()->isHidden());
            commandAction(command)->setChecked(!statusBar()->isHidden());
            return true;
        case PlxCommand::Cascade:
            mdiArea_->cascadeSubWindows();
            return true;
        case PlxCommand::WindowTile:
            mdiArea_->tileSubWindows();
            return true;
        case PlxCommand::WindowArrange:
            arrangeIcons();
            return true;
        case PlxCommand::CloseDocument:
            // A page window with a document takes all windows of that document with it; one
            // without closes alone. The command counts as handled even when no window is open, so
            // it does not go on to the application.
            if (CChildFrame* frame = activeChildFrame()) {
                if (frame->document())
                    closeDocument(frame->document());
                else
                    frame->close();
            }
            return true;
        case PlxCommand::AppExit:
            close();
            return true;
        default:
            return false;
    }
}

void CMainFrame::setTheme(PlxCommand themeCommand) {
    // A command that is not a theme leaves the current theme untouched.
    const PaintTheme* theme = PaintTheme::ForCommand(themeCommand);
    if (!theme)
        return;
    paintTheme_ = theme->paintTheme;
    paneTheme_ = theme->paneTheme;
    const CPlxTheme colours(paintTheme_, paneTheme_, style()->standardPalette());
    colours.applyTo(*this);
    for (CDockPaneWnd* pane : paneWindows_)
        pane->setBorderColor(colours.borderColor());
    // The theme actions form an exclusive group, so checking one unchecks the previous one.
    // setChecked does not emit triggered, so this does not run the command again.
    if (QAction* action = commandAction(themeCommand))
        action->setChecked(true);
    if (layout())
        layout()->invalidate();
    update();
}

void CMainFrame::onDiagnostics() {
    const auto showMessage = [this](const std::string& text) {
        // open() returns at once, so the box must outlive this function; it deletes itself when
        // closed.
        auto* box = new QMessageBox(QMessageBox::NoIcon, kApplicationTitle,
                                    QString::fromStdString(text), QMessageBox::Ok, this);
        box->setObjectName("DiagnosticsMessage");
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
    // The theme changes as well, so that a log switched on shows at a glance.
    if (browser_.OnDiagnosticsCommand(log_, showMessage))
        postCommand(PlxCommand::ThemeTan);
}

void CMainFrame::onCustomize() {
    // The categories: each menu of menu 129 with its commands, then the three fixed entries.
    QList<CCustomizeDlg::Category> categories;
    QList<int> allCommands;
    QStringList menuNames;
    for (QMenu* menu : documentMenus_) {
        CCustomizeDlg::Category category{menu->title().remove('&'), {}, {}};
        // Menus are walked level by level: a menu's own commands come first, and submenus wait in
        // the list until their turn. View thus gives the status bar, Stop and Refresh commands
        // before those of Toolbars, Go to, Text size and Theme.
        QList<QMenu*> pending{menu};
        while (!pending.isEmpty()) {
            for (QAction* action : pending.takeFirst()->actions()) {
                if (action->menu())
                    pending.append(action->menu());
                else if (!action->isSeparator() && actions_.contains(action->data().toInt()))
                    category.commands.append(action->data().toInt());
            }
        }
        // A command found in several menus is listed once under "All Commands", at its first
        // place.
        for (int command : category.commands)
            if (!allCommands.contains(command))
                allCommands.append(command);
        menuNames.append(category.name);
        categories.append(category);
    }
    categories.append({"All Commands", allCommands, {}});
    categories.append({"Built-in Menus", {}, menuNames});
    categories.append({"New Menu", {}, {"New Menu"}});

    auto* dialog = new CCustomizeDlg(categories, actions_, toolbarCommands(),
                                     defaultToolbarCommands(), commandBarOptions(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Cancelling leaves the bars and the profile alone, because the results are read only on
    // accepted. Deletion on close is deferred to the event loop, so the dialog can still be read
    // here.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        setToolbarCommands(dialog->toolbarCommands());
        setCommandBarOptions(dialog->options());
        saveCommandBars();
    });
    dialog->open();
}

void CMainFrame::onAbout() {
    auto* dialog = new CAboutDlg(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void CMainFrame::arrangeIcons() {
    // Minimised page windows go into a row along the bottom of the client area.
    int x = 0;
    // Each window starts where the previous one ends. In a client area 500 high, windows of 160 by
    // 30 go to (0, 470), (160, 470) and (320, 470).
    const int bottom = mdiArea_->viewport()->height();
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
        if (!window->isMinimized())
            continue;
        window->move(x, bottom - window->height());
        x += window->width();
    }
}

// --- Closing ---

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Saving comes first, while the window is still on screen with its bars in place.
    saveStateOnce();
    QMainWindow::closeEvent(event);
}

void CMainFrame::handleAboutToQuit() {
    GuardQtEntry("CMainFrame::handleAboutToQuit", [&] { saveStateOnce(); });
}

void CMainFrame::saveStateOnce() {
    // Closing the window usually ends the program too, so both paths arrive here; the flag lets
    // only the first one write.
    if (stateSaved_)
        return;
    stateSaved_ = true;
    saveCommandBars();
    savePlacement();
}
