// CMainFrame: the actions, menus, toolbar, status bar and docking panes.
#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <iterator>
#include <optional>

#include "plexor/app/cchildframe.h"
#include "plexor/app/cdockpanewnd.h"
#include "plexor/app/ckeyindicators.h"
#include "plexor/app/cmainframe.h"
#include "plexor/app/cplxdoc.h"
#include "plexor/app/plxcommandicon.h"
#include "plexor/app/qtentryguard.h"
#include "plexor/commandbarsstate.h"
#include "plexor/painttheme.h"
#include "plexor/plxcommandtext.h"

using namespace common;

namespace {

using C = PlxCommand;

constexpr int kSeparator = 0;
// setCommandBarOptions picks between these two sizes by the large-icons bit.
constexpr int kNormalIconSize = 24;
constexpr int kLargeIconSize = 32;
// The window list of the Window menu numbers its entries from here.
constexpr int kFirstWindowListId = 65280;

int number(PlxCommand command) {
    return static_cast<int>(command);
}

// Turns a command list into the plain numbers that menus and toolbar are built from: {HomePage,
// kSep, FileNew} becomes {32789, 0, 57600}.
QList<int> numbers(std::initializer_list<PlxCommand> commands) {
    QList<int> list;
    for (PlxCommand command : commands)
        list.append(command == PlxCommand{} ? kSeparator : number(command));
    return list;
}

// A separator in the command lists below.
constexpr PlxCommand kSep = PlxCommand{};

// Commands that need a page view, and those that need a page window.
bool isViewCommand(PlxCommand command) {
    // These are the commands updateCommandStates switches with the active view. A command left out
    // of both this list and the next keeps whatever state it was given elsewhere, so a new page
    // command has to be added here to go off when no page is open.
    switch (command) {
        case C::NavigatePending:
        case C::Stop:
        case C::Refresh:
        case C::Back:
        case C::Forward:
        case C::HomePage:
        case C::Search:
        case C::Help:
        case C::TextLargest:
        case C::TextLarger:
        case C::TextMedium:
        case C::TextSmaller:
        case C::TextSmallest:
        case C::Print:
        case C::EditUndo:
        case C::EditRedo:
        case C::EditCut:
        case C::EditCopy:
        case C::EditPaste:
        case C::EditSelectAll:
            return true;
        default:
            return false;
    }
}

bool isDocumentCommand(PlxCommand command) {
    // These depend only on a page window being open; the view is not asked about them.
    switch (command) {
        case C::CloseDocument:
        case C::WindowNew:
        case C::Cascade:
        case C::WindowTile:
        case C::WindowArrange:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Makes one action per row of the command table, owned by the frame. Menus and toolbar share these
// objects, so enabling, checking or renaming one shows everywhere at once. The settings after the
// loop use commandAction without a null test, so the commands named there must have a row in the
// table.
void CMainFrame::createActions() {
    for (const PlxCommandText& row : PlxCommandText::All()) {
        auto* action = new QAction(row.text, this);
        const int id = number(row.command);
        action->setObjectName(QStringLiteral("ID_%1").arg(id));
        action->setData(id);
        QList<QKeySequence> keys;
        // Key names are separated by semicolons, so "Ctrl+R;F5" gives two shortcuts and an empty
        // text none. The portable form reads the same in every user language.
        for (const QString& key : QString(row.keys).split(';', Qt::SkipEmptyParts))
            keys.append(QKeySequence(key, QKeySequence::PortableText));
        action->setShortcuts(keys);
        // The prompt holds up to two parts divided by a line break: the status bar text, then the
        // screen tip. "Print the page\n&Print..." gives the tip "Print"; without a second part Qt
        // derives the tip from the action's text.
        const QStringList prompt = QString(row.prompt).split('\n');
        action->setStatusTip(prompt.value(0));
        if (prompt.size() > 1)
            action->setToolTip(QString(prompt[1]).remove('&').remove("..."));
        action->setIcon(PlxCommandIcon::For(row.command, style()));
        // The icons are meant for the toolbar buttons; menus show text alone.
        action->setIconVisibleInMenu(false);
        connect(action, &QAction::triggered, this, &CMainFrame::handleActionTriggered);
        // Keys work whichever menu is shown, as an accelerator table does.
        addAction(action);
        actions_.insert(id, action);
    }
    commandAction(C::ViewToolbar)->setCheckable(true);
    commandAction(C::ViewToolbar)->setChecked(true);
    commandAction(C::ViewStatusBar)->setCheckable(true);
    commandAction(C::ViewStatusBar)->setChecked(true);
    themeGroup_ = new QActionGroup(this);
    // Exclusive, so that the check mark setTheme puts on one theme removes it from the last.
    themeGroup_->setExclusive(true);
    for (const PaintTheme& theme : PaintTheme::All()) {
        QAction* action = commandAction(theme.command);
        action->setCheckable(true);
        themeGroup_->addAction(action);
    }
    // The program loads and saves no files: nothing to save. The recent-file entries come with
    // setRecentFiles.
    for (PlxCommand command : {C::FileSave, C::FileSaveAs})
        commandAction(command)->setEnabled(false);
    // Puts the four entries into their empty state before any menu shows them.
    setRecentFiles({});
    // There are no split panes to move between.
    commandAction(C::NextPane)->setEnabled(false);
    commandAction(C::PrevPane)->setEnabled(false);
}

QMenu* CMainFrame::addMenu(QList<QMenu*>& menus, int menuId, const QString& title,
                           const QList<int>& commands) {
    auto* menu = new QMenu(title, this);
    // Title "&File" in menu 128 gives the name "IDR_128_File". The ampersand is removed from a
    // copy, as the title itself still needs it for the access key.
    menu->setObjectName(QStringLiteral("IDR_%1_%2").arg(menuId).arg(QString(title).remove('&')));
    for (int command : commands) {
        if (command == kSeparator)
            menu->addSeparator();
        else
            menu->addAction(actions_.value(command));
    }
    menus.append(menu);
    return menu;
}

QMenu* CMainFrame::addSubmenu(QMenu* menu, const QString& title, const QList<int>& commands) {
    auto* submenu = new QMenu(title, menu);
    // The parent's name comes first, so "&Go to" under View is "IDR_128_View_Go to" in one menu
    // set and "IDR_129_View_Go to" in the other.
    submenu->setObjectName(menu->objectName() + "_" + QString(title).remove('&'));
    for (int command : commands) {
        if (command == kSeparator)
            submenu->addSeparator();
        else
            submenu->addAction(actions_.value(command));
    }
    menu->addMenu(submenu);
    return submenu;
}

// Builds both menu sets up front from the actions, which must exist by now. Nothing goes onto the
// menu bar here; updateMenus chooses the set to show.
void CMainFrame::createMenus() {
    menuBar()->setObjectName("Menu Bar");
    const QList<int> toolbars = numbers({C::ViewToolbar, C::Customize});
    const QList<int> textSizes =
        numbers({C::TextLargest, C::TextLarger, C::TextMedium, C::TextSmaller, C::TextSmallest});

    // Menu 128: no page window open.
    const QList<int> recentFiles =
        numbers({C::RecentFile1, C::RecentFile2, C::RecentFile3, C::RecentFile4});
    QMenu* file =
        addMenu(noDocumentMenus_, 128, "&File",
                numbers({C::FileNew, C::FileOpen, C::OpenCollection, C::PrintSetup, kSep}) +
                    recentFiles + numbers({kSep, C::CloseDocument, C::AppExit}));
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::handleCommandMenuAboutToShow);
    // View starts out empty and is filled by hand, because its submenus stand between plain
    // entries and addMenu takes only commands and separators.
    QMenu* view = addMenu(noDocumentMenus_, 128, "&View", {});
    addSubmenu(view, "&Toolbars", toolbars);
    view->addAction(commandAction(C::ViewStatusBar));
    addSubmenu(view, "&Go to", numbers({C::HomePage, C::Search, C::Back, C::Forward, C::Help}));
    addSubmenu(view, "Te&xt size", textSizes);
    addMenu(noDocumentMenus_, 128, "&Help", numbers({C::About, C::Help}));

    // Menu 129: a page window open.
    file = addMenu(documentMenus_, 129, "&File",
                   numbers({C::FileNew, C::FileOpen, C::OpenCollection, C::CloseDocument,
                            C::FileSave, C::FileSaveAs, kSep, C::Print, C::PrintSetup, kSep}) +
                       recentFiles + numbers({kSep, C::AppExit}));
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::handleCommandMenuAboutToShow);
    // The edit commands act on the active page and are on as far as it allows.
    QMenu* edit = addMenu(documentMenus_, 129, "&Edit",
                          numbers({C::EditUndo, C::EditRedo, kSep, C::EditCut, C::EditCopy,
                                   C::EditPaste, kSep, C::EditSelectAll}));
    // What the page allows can change without any window being activated, so the states are asked
    // for again just before the menu opens.
    connect(edit, &QMenu::aboutToShow, this, &CMainFrame::handleCommandMenuAboutToShow);
    view = addMenu(documentMenus_, 129, "&View", {});
    addSubmenu(view, "&Toolbars", toolbars);
    view->addAction(commandAction(C::ViewStatusBar));
    view->addSeparator();
    addSubmenu(view, "&Go to", numbers({C::HomePage, C::Search, C::Back, C::Forward}));
    addSubmenu(view, "Te&xt size", textSizes);
    view->addSeparator();
    view->addAction(commandAction(C::Stop));
    view->addAction(commandAction(C::Refresh));
    view->addSeparator();
    addSubmenu(view, "T&heme",
               numbers({C::ThemeBlue, C::ThemeTan, C::ThemeFlat1, C::ThemeFlat2, C::ThemeNative,
                        kSep, C::NextTheme}));
    // Kept in a member because handleWindowMenuAboutToShow adds the list of open windows to its
    // end.
    windowMenu_ = addMenu(documentMenus_, 129, "&Window",
                          numbers({C::WindowNew, C::Cascade, C::WindowTile, C::WindowArrange}));
    connect(windowMenu_, &QMenu::aboutToShow, this, &CMainFrame::handleWindowMenuAboutToShow);
    addMenu(documentMenus_, 129, "&Help", numbers({C::About}));
}

void CMainFrame::handleCommandMenuAboutToShow() {
    GuardQtEntry("CMainFrame::handleCommandMenuAboutToShow", [&] { updateCommandStates(); });
}

void CMainFrame::handleWindowMenuAboutToShow() {
    GuardQtEntry("CMainFrame::handleWindowMenuAboutToShow", [&] {
        // The window list: one numbered entry per page window, the active one checked.
        qDeleteAll(windowListActions_);
        windowListActions_.clear();
        const QList<CChildFrame*> frames = childFrames();
        if (frames.isEmpty())
            return;
        // The separator is kept in the same list as the entries, so it goes with them next time
        // and none pile up.
        windowListActions_.append(windowMenu_->addSeparator());
        for (int i = 0; i < frames.size(); ++i) {
            CChildFrame* frame = frames[i];
            auto* action = windowMenu_->addAction(
                QStringLiteral("&%1 %2").arg(i + 1).arg(frame->windowTitle()));
            // The first window's entry is "ID_65280", the second "ID_65281". These numbers serve
            // only as names: the entries carry no command and do not pass through runCommand.
            action->setObjectName(QStringLiteral("ID_%1").arg(kFirstWindowListId + i));
            action->setCheckable(true);
            action->setChecked(frame == activeChildFrame());
            // The entry remembers the window itself, not its place in the list.
            connect(action, &QAction::triggered, this,
                    [this, frame] { mdiArea_->setActiveSubWindow(frame); });
            windowListActions_.append(action);
        }
    });
}

// Only view and document commands are touched here. Others, such as the switched-off Save
// commands, keep the state they were given.
void CMainFrame::updateCommandStates() {
    QWidget* view = activeView();
    const bool documentOpen = activeChildFrame() != nullptr;
    for (const PlxCommandText& row : PlxCommandText::All()) {
        if (isViewCommand(row.command)) {
            std::optional<bool> allowed;
            if (view && routing_.viewCommandEnabled)
                allowed = routing_.viewCommandEnabled(view, row.command);
            // Without a view the command is off. With one, an answer of true or false decides, and
            // no answer, or no installed function, counts as on.
            commandAction(row.command)->setEnabled(view != nullptr && allowed.value_or(true));
        } else if (isDocumentCommand(row.command)) {
            commandAction(row.command)->setEnabled(documentOpen);
        }
    }
}

void CMainFrame::setRecentFiles(const QStringList& entries) {
    const PlxCommand commands[] = {C::RecentFile1, C::RecentFile2, C::RecentFile3, C::RecentFile4};
    // All four entries are set on each call. With two files the first two show and the others are
    // hidden; with none the first stays visible but off, under its text from the command table;
    // files past the fourth are ignored.
    for (int i = 0; i < static_cast<int>(std::size(commands)); ++i) {
        QAction* action = commandAction(commands[i]);
        if (i < entries.size()) {
            // The file "R&D" becomes "&1 R&&D": the single ampersand marks the access key, while
            // the doubled one shows as a plain character. The name is inserted last, so a "%1"
            // inside it is left as it is.
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(
                QString(entries[i]).replace(QLatin1Char('&'), QLatin1String("&&"))));
            action->setStatusTip(entries[i]);
            action->setEnabled(true);
            action->setVisible(true);
        } else {
            action->setText(PlxCommandText::Find(commands[i])->text);
            action->setEnabled(false);
            action->setVisible(i == 0);
        }
    }
}

// --- Toolbar ---

QList<int> CMainFrame::defaultToolbarCommands() {
    return numbers({C::HomePage, C::Search, kSep, C::Print, kSep, C::Refresh, C::Back, C::Forward,
                    C::Stop, kSep, C::Help});
}

void CMainFrame::createToolBar() {
    toolBar_ = new QToolBar("Standard", this);
    toolBar_->setObjectName("Standard");
    toolBar_->setIconSize(QSize(kNormalIconSize, kNormalIconSize));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    // The toolbar can also be hidden by other means, such as the main window's context menu, so
    // the check mark follows the signal. Its argument is not used, because it also turns false
    // when the whole frame disappears.
    connect(toolBar_, &QToolBar::visibilityChanged, this,
            [this] { commandAction(C::ViewToolbar)->setChecked(!toolBar_->isHidden()); });
    // The default contents stand unless restoreCommandBars or the Customize dialog replaces them.
    setToolbarCommands(defaultToolbarCommands());
}

// Reads the contents back from the toolbar itself, in the form setToolbarCommands takes. Numbers
// skipped there therefore do not come back here.
QList<int> CMainFrame::toolbarCommands() const {
    QList<int> commands;
    for (QAction* action : toolBar_->actions())
        commands.append(action->isSeparator() ? kSeparator : action->data().toInt());
    return commands;
}

void CMainFrame::setToolbarCommands(const QList<int>& commands) {
    // The command actions belong to the frame and survive the clearing, but their buttons do not,
    // so each new button needs its name and event filter again.
    toolBar_->clear();
    for (int command : commands) {
        if (command == kSeparator) {
            toolBar_->addSeparator();
        } else if (QAction* action = actions_.value(command)) {
            // A toolbar holds an action only once, and adding it again moves it to the end:
            // {32789, 0, 32789} leaves a separator followed by Home page.
            toolBar_->addAction(action);
            if (QWidget* button = toolBar_->widgetForAction(action)) {
                button->setObjectName(QStringLiteral("Button_%1").arg(command));
                button->installEventFilter(this);
            }
        }
    }
}

int CMainFrame::commandBarOptions() const {
    // The status bar bit comes from the bar as it is now, because the View command hides and shows
    // it without touching barOptions_. If the stored bits say large icons and hidden bar but the
    // bar is showing, only large icons is returned.
    int options = barOptions_ & ~CommandBarsState::kStatusBarHidden;
    if (statusBar()->isHidden())
        options |= CommandBarsState::kStatusBarHidden;
    return options;
}

void CMainFrame::setCommandBarOptions(int options) {
    // All bits are kept, including the screen tip bit, which eventFilter reads when a tip is due;
    // a change therefore works at once, without rebuilding the buttons.
    barOptions_ = options;
    const int size = options & CommandBarsState::kLargeIcons ? kLargeIconSize : kNormalIconSize;
    toolBar_->setIconSize(QSize(size, size));
    statusBar()->setHidden(options & CommandBarsState::kStatusBarHidden);
    // Setting the bar's state in code does not touch the menu entry, so its check mark is brought
    // into line here.
    commandAction(C::ViewStatusBar)->setChecked(!statusBar()->isHidden());
}

// Receives the events of the toolbar buttons on which setToolbarCommands installed it. Returning
// true ends the event there, so the tip does not appear; everything else goes on as usual.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Screen tips of the toolbar buttons can be switched off in Customize.
    if (event->type() == QEvent::ToolTip && (barOptions_ & CommandBarsState::kNoScreenTips) &&
        qobject_cast<QToolButton*>(watched))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// --- Status bar and docking panes ---

void CMainFrame::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    auto* message = new QLabel("Ready", bar);
    message->setObjectName("ID_SEPARATOR");
    // The stretch of 1 gives this pane the spare width and pushes the indicators to the right. As
    // an ordinary widget it is covered while a status tip shows, whereas the permanent indicator
    // panes stay visible.
    bar->addWidget(message, 1);
    indicators_ = new CKeyIndicators(bar);
}

void CMainFrame::createDockPanes() {
    // The kit's panes exist but the program opens none; the toolbar area's context menu
    // shows them.
    auto* text = new QLabel("\n\nOptions");
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* edit = new QPlainTextEdit;
    // Each row holds the address of a frame member, so one loop can build both panes and still
    // store each dock where it belongs.
    const struct {
        QDockWidget** pane;
        const char* name;
        const char* windowName;
        QWidget* control;
    } panes[] = {{&optionsPane_, "Options", "IDP_4000", text},
                 {&propertiesPane_, "Properties", "IDP_4001", edit}};
    for (const auto& pane : panes) {
        // Ownership passes down the chain: the pane window takes the control, the dock takes the
        // pane window, and the frame owns the dock.
        auto* window = new CDockPaneWnd(pane.control);
        window->setObjectName(pane.windowName);
        // setTheme recolours the borders through this list, so the panes have to be in it before
        // the first theme is set.
        paneWindows_.append(window);
        auto* dock = new QDockWidget(pane.name, this);
        // QMainWindow's saved layouts find a dock by its object name, so it must be unique and
        // stay the same between runs.
        dock->setObjectName(pane.name);
        dock->setWidget(window);
        addDockWidget(Qt::RightDockWidgetArea, dock);
        // Hidden only after being added, so the dock already has its place on the right when the
        // user shows it.
        dock->hide();
        *pane.pane = dock;
    }
}
