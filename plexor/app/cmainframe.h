// CMainFrame: the program's main window, an MDI frame around the page windows.
//
// It holds the menu bar (menu 128 while no page window is open, menu 129 while one is), the
// "Standard" toolbar (131), the status bar with the command prompts, the two docking panes
// ("Options" 4000 and "Properties" 4001), the paint themes and the customisation dialog. It
// saves its placement in the profile section "Window" and the toolbar layout and contents in
// "CommandBars" when it closes (or when the program quits without closing it), and restores
// them on request.
//
// Commands reach it as actions of the menus, toolbar and keys, or posted (postCommand). A
// command goes first to the active page window's view, then to the frame, then to the
// application (MFC's order); the application installs the first and last step with
// setCommandRouting.
//
// Object names, for tests and style sheets:
//   actions             "ID_<command number>", e.g. "ID_32789" (Home page), "ID_57600" (New)
//   menu bar            "Menu Bar"; its menus "IDR_<menu>_<title>", e.g. "IDR_129_View"
//   toolbar             "Standard" (also its key in the saved layout)
//   status bar          "StatusBar"; panes "ID_SEPARATOR", "ID_INDICATOR_CAPS",
//                       "ID_INDICATOR_NUM", "ID_INDICATOR_SCRL"
//   docking panes       "Options" and "Properties"; their windows "IDP_4000" and "IDP_4001"
//   client area         "MDIClient"
#pragma once

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <optional>

#include "plexor/plxcommand.h"

class CChildFrame;
class CDockPaneWnd;
class CKeyIndicators;
class CLocalBrowser;
class CplxDoc;
namespace common {
class DDebugLog;
}
class QActionGroup;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The steps of command routing the application provides; each returns false for a
    // command it does not run.
    struct CommandRouting {
        // Runs `command` on `view`, the active page window's view.
        std::function<bool(QWidget* view, PlxCommand command)> view;
        // Application commands: New (57600), Open, Print Setup, New Window, ...
        std::function<bool(PlxCommand command)> application;
        // Whether `view` can run `command` now (the edit commands follow the page); no value:
        // the view does not say, and the command is on while a view is active.
        std::function<std::optional<bool>(QWidget* view, PlxCommand command)> viewCommandEnabled;
    };

    // `browser` gives the profile and the diagnostics command; `log` is the program's log.
    CMainFrame(CLocalBrowser& browser, common::DDebugLog& log, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The program's main frame while one exists (cleared at destruction).
    static CMainFrame* current();

    void setCommandRouting(CommandRouting routing);

    // --- Page windows ---

    // Opens a child frame around `view` (taken over) showing `doc`, activates it and returns
    // it. The first page window opens maximised.
    CChildFrame* addChildFrame(QWidget* view, CplxDoc* doc);
    CChildFrame* activeChildFrame() const;
    // The active page window's view; null when none is open.
    QWidget* activeView() const;
    QList<CChildFrame*> childFrames() const;
    QMdiArea* mdiArea() const { return mdiArea_; }
    // Closes every page window of `doc` (the framework's close-document command).
    void closeDocument(CplxDoc* doc);

    // --- Commands ---

    // Queues `command` to this frame; it runs later from the event loop.
    void postCommand(PlxCommand command);
    // Runs `command` now through view, frame and application; false when nobody ran it.
    bool runCommand(PlxCommand command);
    // The action of `command`; null for a command without one.
    QAction* commandAction(PlxCommand command) const;
    // Turns the commands on and off: view commands while a view is active (and, where it says,
    // as the view allows), document commands while a page window is. Runs by itself when the
    // active page window changes; a view whose commands change state calls it.
    void updateCommandStates();
    // The recent-file entries of the File menus, "&1 <entry>" to "&4 <entry>"; without any, the
    // first shows "Recent File", switched off.
    void setRecentFiles(const QStringList& entries);

    // --- Themes ---

    // The current paint theme (0 to 4; 2, Blue, at start) and pane theme.
    int paintTheme() const { return paintTheme_; }
    int paneTheme() const { return paneTheme_; }

    // --- Saved state ---

    // Applies the placement saved in "Window", pulled back onto the screen; false when none
    // is saved (the caller then shows the window itself).
    bool restorePlacement();
    // Writes the current placement to "Window".
    void savePlacement();
    // Applies the toolbar contents, options and layout saved in "CommandBars"; false when
    // nothing usable is saved.
    bool restoreCommandBars();
    // Writes the toolbar contents, options and layout to "CommandBars".
    void saveCommandBars();

    // The command numbers on the "Standard" toolbar in order; 0 is a separator.
    QList<int> toolbarCommands() const;
    // Puts the toolbar together from `commands` (0: separator); unknown numbers are skipped.
    void setToolbarCommands(const QList<int>& commands);
    // The toolbar as built at first start: Home page, Search, |, Print, |, Refresh, Back,
    // Forward, Stop, |, Help.
    static QList<int> defaultToolbarCommands();
    // The command-bar options (CommandBarsState bits: large icons, no screen tips, status bar
    // hidden).
    int commandBarOptions() const;
    void setCommandBarOptions(int options);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void handleActionTriggered();
    void handleSubWindowActivated(QMdiSubWindow* window);
    void handleAboutToQuit();
    void handleWindowMenuAboutToShow();
    // The menus with view commands show them on or off as the active view allows now.
    void handleCommandMenuAboutToShow();
    void updateMenus();
    void updateTitle();

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createDockPanes();
    QMenu* addMenu(QList<QMenu*>& menus, int menuId, const QString& title,
                   const QList<int>& commands);
    QMenu* addSubmenu(QMenu* menu, const QString& title, const QList<int>& commands);
    // The frame's own commands; false for one that is not the frame's.
    bool onFrameCommand(PlxCommand command);
    void setTheme(PlxCommand themeCommand);
    void onDiagnostics();
    void onCustomize();
    void onAbout();
    void arrangeIcons();
    // Saves placement and command bars once per run.
    void saveStateOnce();

    CLocalBrowser& browser_;
    common::DDebugLog& log_;
    CommandRouting routing_;
    QMdiArea* mdiArea_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QDockWidget* optionsPane_ = nullptr;
    QDockWidget* propertiesPane_ = nullptr;
    QList<CDockPaneWnd*> paneWindows_;
    CKeyIndicators* indicators_ = nullptr;
    QHash<int, QAction*> actions_;
    QList<QMenu*> noDocumentMenus_;  // menu 128
    QList<QMenu*> documentMenus_;    // menu 129
    QMenu* windowMenu_ = nullptr;
    QList<QAction*> windowListActions_;
    QActionGroup* themeGroup_ = nullptr;
    int paintTheme_ = 2;
    int paneTheme_ = 2;
    int barOptions_ = 0;
    bool showingDocumentMenu_ = false;
    bool stateSaved_ = false;
};
