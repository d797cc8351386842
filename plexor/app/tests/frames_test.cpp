// The main frame under a real display: menus that follow the page windows, command routing
// and keys, themes, the diagnostics key, the saved placement and toolbar layout, Customize,
// the status bar, the docking panes and the About box.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/ddebuglog.h"
#include "plexor/app/caboutdlg.h"
#include "plexor/app/cchildframe.h"
#include "plexor/app/ccustomizedlg.h"
#include "plexor/app/cdockpanewnd.h"
#include "plexor/app/cmainframe.h"
#include "plexor/app/cplxdoc.h"
#include "plexor/clocalbrowser.h"
#include "plexor/cplxprofile.h"
#include "testsupport/windowtests.h"

using namespace common;

namespace {

namespace fs = std::filesystem;
using C = PlxCommand;

// Commands are recorded and compared as plain numbers, the form toolbarCommands() also uses, where
// 0 marks a separator.
int id(PlxCommand command) {
    return static_cast<int>(command);
}

// A key press and release on the frame's window, as the keyboard delivers it.
void pressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The event goes to the native window, so Qt matches shortcuts before a widget sees the key.
    // windowHandle() is null until the widget has a native window, so callers show the frame
    // first.
    QTest::sendKeyEvent(QTest::Click, window.windowHandle(), key, QString(), modifiers);
}

// Lets closed windows go (they are deleted later) and runs what was posted.
void settle() {
    // Deferred deletions are sent explicitly because processEvents() does not deliver them when
    // called outside a running event loop. They go first, so that anything the destructors post is
    // run by the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Fixture that gives each test its own temporary tree, registry folder, browser and log. The
// frame's command routing is replaced by callbacks that record what reaches the view and
// application steps. A test may call makeFrame() several times: the registry folder outlives the
// frame, so a later frame finds what an earlier one saved.
class FramesTest : public ::testing::Test {
protected:
    // The environment is changed before the browser and the log are built, so anything they or a
    // later frame read from it already points into this test's folder.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plexor-frames-XXXXXX").string();
        // mkdtemp replaces the X's in place, which is why it gets the string's own buffer;
        // afterwards the string holds the folder's real name. If it fails, the ASSERT ends SetUp
        // and gtest skips the test body.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        fs::create_directories(base_ / "root" / "data");
        fs::create_directories(base_ / "registry");
        fs::create_directories(base_ / "temp");
        ::setenv("TOLVENIX_REGISTRY_DIR", (base_ / "registry").c_str(), 1);
        // Copied into a string of our own, since the setenv below may invalidate the storage
        // getenv points to.
        savedTmpdir_ = ::getenv("TMPDIR") ? ::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", (base_ / "temp").c_str(), 1);
        LocalBrowserEnvironment environment;
        // Just the path matters here: the folder was created above, but no program file is put in
        // it.
        environment.programFileName = (base_ / "root" / "data" / "plexor").string();
        browser_ = std::make_unique<CLocalBrowser>(environment);
        log_ = std::make_unique<DDebugLog>("Tolvenix_plexor.log");
    }

    // Takes things down in reverse order of use. The frame holds references to the browser and the
    // log, so it goes first, and events still pending run while both are alive. The folder is
    // removed last, when nothing made by the test uses it.
    void TearDown() override {
        frame_.reset();
        QApplication::processEvents();
        log_.reset();
        browser_.reset();
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        // TMPDIR must go back to its earlier state because the next SetUp asks
        // temp_directory_path() for a place, and that fails if the variable names a deleted
        // folder.
        if (savedTmpdir_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", savedTmpdir_.c_str(), 1);
        fs::remove_all(base_);
    }

    // A new main frame in place of the old one (a restart as far as the profile goes).
    CMainFrame& makeFrame() {
        // Destroys the old frame before the new one is built; a plain assignment from make_unique
        // would have both alive for a moment. References and child pointers taken from the old
        // frame are dead from here on.
        frame_.reset();
        frame_ = std::make_unique<CMainFrame>(*browser_, *log_);
        frame_->setCommandRouting({
            [this](QWidget* view, PlxCommand command) {
                // A page view runs the navigation, text-size, print and edit commands.
                const int number = id(command);
                // The two ranges rely on the order of the PlxCommand values: Stop to TextSmallest
                // and EditCopy to EditUndo, ends included. A command inserted between them in the
                // enum becomes a view command here too.
                const bool viewCommand = number == id(C::NavigatePending) ||
                                         number == id(C::Print) ||
                                         (number >= id(C::Stop) && number <= id(C::TextSmallest)) ||
                                         (number >= id(C::EditCopy) && number <= id(C::EditUndo));
                // Other commands are refused without being recorded. FileNew, for example, leaves
                // viewCommands_ untouched and moves on to the next step.
                if (!viewCommand)
                    return false;
                // Recorded before the answer is given, so a view command shows up here even when
                // viewTakes_ makes the view decline it.
                viewCommands_.push_back({view, number});
                return viewTakes_;
            },
            [this](PlxCommand command) {
                // The last step accepts whatever arrives, so this list holds exactly what neither
                // the view nor the frame took.
                applicationCommands_.push_back(id(command));
                return true;
            },
            [this](QWidget*, PlxCommand command) -> std::optional<bool> {
                // Looked up with find() so that asking adds no entry. A command without an entry
                // gives nullopt, meaning the view has no opinion, which differs from an entry of
                // false.
                const auto state = viewCommandStates_.find(id(command));
                if (state == viewCommandStates_.end())
                    return std::nullopt;
                return state->second;
            },
        });
        return *frame_;
    }

    // Shows the frame and waits until it is the active window. Activation is answered by the
    // window system some time later, and shortcuts fire only in an active window, so keys sent
    // sooner could be lost.
    void showActive(CMainFrame& frame) {
        frame.show();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    }

    // Opens a page window on a plain widget and a new document. The title is set before the child
    // frame exists, so the frame starts out with it. The caller frees nothing: the document goes
    // with its last frame, and the returned pointer is good until that page is closed.
    CChildFrame* addPage(CMainFrame& frame, const QString& title) {
        auto* doc = new CplxDoc;
        doc->setTitle(title);
        return frame.addChildFrame(new QWidget, doc);
    }

    // The titles of the menus the menu bar shows, without "&".
    static QStringList menuTitles(CMainFrame& frame) {
        // Collects the object names of the menus, for example IDR_128_File, whose number tells
        // which of the two menu sets is in the bar. Each entry of the bar must carry a menu, since
        // menu() is used without a check.
        QStringList titles;
        for (QAction* action : frame.menuBar()->actions())
            titles.append(action->menu()->objectName());
        return titles;
    }

    // ThemeBlue is just the way into the action group that the theme items share; the result is
    // whichever item of that group has the mark.
    static QAction* checkedTheme(CMainFrame& frame) {
        return frame.commandAction(C::ThemeBlue)->actionGroup()->checkedAction();
    }

    // Root of all the folders SetUp creates; TearDown deletes it whole.
    fs::path base_;
    std::string savedTmpdir_;
    std::unique_ptr<CLocalBrowser> browser_;
    std::unique_ptr<DDebugLog> log_;
    // Declared after the browser and the log it refers to, so default destruction would also
    // remove it before them.
    std::unique_ptr<CMainFrame> frame_;
    // View and command number, in order of arrival, including commands the view declined.
    std::vector<std::pair<QWidget*, int>> viewCommands_;
    std::vector<int> applicationCommands_;
    // Set to false to make the view step decline its commands, so that they travel on.
    bool viewTakes_ = true;
    std::map<int, bool> viewCommandStates_;  // what the views say of their commands' state
};

// Follows the menu bar and the caption from no page, through one and two pages, back to none. The
// IDR_128 set belongs to the empty frame, the IDR_129 set to a frame with at least one page.
TEST_F(FramesTest, MenusFollowThePageWindows) {
    CMainFrame& frame = makeFrame();
    showActive(frame);
    EXPECT_EQ(CMainFrame::current(), &frame);
    EXPECT_EQ(frame.windowTitle(), "Viewer");
    EXPECT_EQ(menuTitles(frame), QStringList({"IDR_128_File", "IDR_128_View", "IDR_128_Help"}));
    EXPECT_FALSE(frame.commandAction(C::Back)->isEnabled()) << "no view to go back in";

    CChildFrame* first = addPage(frame, "...");
    EXPECT_EQ(menuTitles(frame), QStringList({"IDR_129_File", "IDR_129_Edit", "IDR_129_View",
                                              "IDR_129_Window", "IDR_129_Help"}));
    EXPECT_TRUE(first->isMaximized()) << "the first page window opens maximised";
    EXPECT_TRUE(frame.commandAction(C::Back)->isEnabled());
    // A maximised page window's title goes in brackets after the caption, else after " - ".
    EXPECT_EQ(frame.windowTitle(), "Viewer - [...]");
    // No events are processed between the change and the checks: the new title must pass from the
    // document to the page window and on to the main caption within this call.
    first->document()->setTitle("a.htm");
    EXPECT_EQ(first->windowTitle(), "a.htm");
    EXPECT_EQ(frame.windowTitle(), "Viewer - [a.htm]");
    first->showNormal();
    EXPECT_EQ(frame.windowTitle(), "Viewer - a.htm");
    first->showMaximized();
    EXPECT_EQ(frame.windowTitle(), "Viewer - [a.htm]");

    CChildFrame* second = addPage(frame, "b.htm");
    EXPECT_EQ(frame.childFrames().size(), 2) << "a further window is a further child";
    EXPECT_EQ(frame.activeChildFrame(), second);
    EXPECT_EQ(frame.activeView(), second->view());

    // The Window menu lists the page windows and marks the active one.
    auto* windowMenu = frame.findChild<QMenu*>("IDR_129_Window");
    ASSERT_NE(windowMenu, nullptr);
    // Emitting the signal stands in for opening the menu: whatever refreshes the entries on
    // opening runs, without a popup that would have to be closed again.
    emit windowMenu->aboutToShow();
    QStringList entries;
    for (QAction* action : windowMenu->actions())
        if (!action->isSeparator())
            entries.append(action->text() + (action->isChecked() ? " *" : ""));
    EXPECT_EQ(entries, QStringList({"&New Window", "&Cascade", "&Tile", "&Arrange Icons",
                                    "&1 a.htm", "&2 b.htm *"}));
    // This is the entry of the first page. The second page is active at this point, so triggering
    // it must switch the active page.
    frame.findChild<QAction*>("ID_65280")->trigger();
    EXPECT_EQ(frame.activeChildFrame(), first);

    second->close();
    settle();
    EXPECT_EQ(frame.childFrames().size(), 1);
    // One page is still open, so the page menus must stay; they give way only after the last page
    // closes below.
    EXPECT_EQ(menuTitles(frame).first(), "IDR_129_File");
    first->close();
    settle();
    EXPECT_TRUE(frame.childFrames().isEmpty());
    EXPECT_EQ(menuTitles(frame), QStringList({"IDR_128_File", "IDR_128_View", "IDR_128_Help"}));
    EXPECT_EQ(frame.activeView(), nullptr);
    EXPECT_EQ(frame.windowTitle(), "Viewer");
}

// Two page windows share one document. Closing the first takes the count from 2 to 1 and must
// leave the document alive; closing the second must delete it. The QPointer turns null on
// deletion, so it can be tested without touching freed memory.
TEST_F(FramesTest, DocumentGoesWithItsLastFrame) {
    CMainFrame& frame = makeFrame();
    auto* doc = new CplxDoc;
    QPointer<CplxDoc> watch(doc);
    CChildFrame* one = frame.addChildFrame(new QWidget, doc);
    frame.addChildFrame(new QWidget, doc);
    EXPECT_EQ(doc->frameCount(), 2);
    one->close();
    settle();
    // An ASSERT, because the next line uses the document and must not run if it is already gone.
    ASSERT_TRUE(watch);
    EXPECT_EQ(doc->frameCount(), 1);
    frame.runCommand(C::CloseDocument);
    settle();
    EXPECT_FALSE(watch) << "the document went with its last frame";
    EXPECT_TRUE(frame.childFrames().isEmpty());
}

// Checks the order of the route by looking at which recording list a command lands in. A command
// the frame handles itself, such as closing the page, shows in neither list, only by its effect.
TEST_F(FramesTest, CommandsGoToTheViewThenTheFrameThenTheApplication) {
    CMainFrame& frame = makeFrame();
    showActive(frame);

    // No view: a view command reaches the application step, a frame command stays in the frame.
    frame.runCommand(C::FileNew);
    EXPECT_EQ(applicationCommands_, std::vector<int>{id(C::FileNew)});
    EXPECT_TRUE(viewCommands_.empty());

    CChildFrame* page = addPage(frame, "p");
    frame.postCommand(C::HomePage);
    EXPECT_TRUE(viewCommands_.empty()) << "a posted command waits for the event loop";
    QApplication::processEvents();
    ASSERT_EQ(viewCommands_.size(), 1u);
    // The view step must be handed the view of the active page along with the command.
    EXPECT_EQ(viewCommands_[0], std::make_pair(page->view(), id(C::HomePage)));

    // Keys of the accelerator table reach the same route.
    viewCommands_.clear();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        PlxCommand command;
    } keys[] = {
        {Qt::Key_Left, Qt::AltModifier, C::Back},
        {Qt::Key_Right, Qt::AltModifier, C::Forward},
        {Qt::Key_Home, Qt::AltModifier, C::HomePage},
        {Qt::Key_S, Qt::ControlModifier, C::Search},
        {Qt::Key_F1, Qt::NoModifier, C::Help},
        {Qt::Key_F5, Qt::NoModifier, C::Refresh},
        {Qt::Key_Escape, Qt::NoModifier, C::Stop},
        {Qt::Key_P, Qt::ControlModifier, C::Print},
        {Qt::Key_F5, Qt::AltModifier | Qt::ShiftModifier, C::NavigatePending},
        {Qt::Key_Insert, Qt::ControlModifier, C::EditCopy},
        {Qt::Key_Backspace, Qt::AltModifier, C::EditUndo},
    };
    for (const Key& key : keys)
        pressKey(frame, key.key, key.modifiers);
    std::vector<int> got;
    for (const auto& [view, command] : viewCommands_)
        got.push_back(command);
    std::vector<int> want;
    for (const Key& key : keys)
        want.push_back(id(key.command));
    // Comparing the whole sequence catches a missing key, a key delivered twice and a key bound to
    // the wrong command.
    EXPECT_EQ(got, want);

    // A command the view declines goes on to the frame, then the application.
    viewTakes_ = false;
    applicationCommands_.clear();
    pressKey(frame, Qt::Key_O, Qt::ControlModifier);
    pressKey(frame, Qt::Key_N, Qt::ControlModifier);
    // The view step returns false for both, the frame does not keep them, and they reach the
    // application in the order of the keys.
    EXPECT_EQ(applicationCommands_, (std::vector<int>{id(C::FileOpen), id(C::FileNew)}));
    pressKey(frame, Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(frame.childFrames().isEmpty()) << "Ctrl+W closed the page window";
}

// A view command is on while a view is active and as far as that view says; the Edit menu asks
// again when it opens.
TEST_F(FramesTest, ViewCommandsFollowTheViewsState) {
    CMainFrame& frame = makeFrame();
    showActive(frame);
    EXPECT_FALSE(frame.commandAction(C::EditPaste)->isEnabled()) << "no view";
    addPage(frame, "p");
    // Sets up three cases: Copy is refused, Paste is allowed, and Select All has no entry, so the
    // active view alone is enough to enable it.
    viewCommandStates_ = {{id(C::EditCopy), false}, {id(C::EditPaste), true}};
    frame.updateCommandStates();
    EXPECT_FALSE(frame.commandAction(C::EditCopy)->isEnabled());
    EXPECT_TRUE(frame.commandAction(C::EditPaste)->isEnabled());
    EXPECT_TRUE(frame.commandAction(C::EditSelectAll)->isEnabled()) << "the view says nothing";

    // Changing the map tells the frame nothing. The action catches up only when the Edit menu is
    // about to show and the state is asked for again.
    viewCommandStates_[id(C::EditCopy)] = true;
    auto* edit = frame.findChild<QMenu*>("IDR_129_Edit");
    ASSERT_NE(edit, nullptr);
    emit edit->aboutToShow();
    EXPECT_TRUE(frame.commandAction(C::EditCopy)->isEnabled());
}

// Walks the whole theme cycle with the key and then picks themes from the menu. Starting at paint
// theme 2, five presses give 3, 4, 0, 1 and 2 again.
TEST_F(FramesTest, ThemesCycleWithNextAndMoveTheRadioMark) {
    CMainFrame& frame = makeFrame();
    showActive(frame);
    EXPECT_EQ(frame.paintTheme(), 2);
    EXPECT_EQ(checkedTheme(frame), frame.commandAction(C::ThemeBlue));
    const QColor blue = frame.palette().color(QPalette::Window);

    // Paint and pane theme are separate numbers: they agree in four of the steps, but paint theme
    // 4 goes with pane theme 6.
    struct Step {
        int paintTheme;
        int paneTheme;
        PlxCommand checked;
    } steps[] = {{3, 3, C::ThemeNative},
                 {4, 6, C::ThemeTan},
                 {0, 0, C::ThemeFlat2},
                 {1, 1, C::ThemeFlat1},
                 {2, 2, C::ThemeBlue}};
    QList<QColor> colours;
    for (const Step& step : steps) {
        pressKey(frame, Qt::Key_T, Qt::ControlModifier);
        EXPECT_EQ(frame.paintTheme(), step.paintTheme);
        EXPECT_EQ(frame.paneTheme(), step.paneTheme);
        EXPECT_EQ(checkedTheme(frame), frame.commandAction(step.checked));
        colours.append(frame.palette().color(QPalette::Window));
    }
    EXPECT_EQ(colours.last(), blue) << "five times Ctrl+T is back where it started";
    // The native theme must use the style's own palette rather than colours of the program.
    EXPECT_EQ(colours[0], frame.style()->standardPalette().color(QPalette::Window));
    // Starts at 1 because each colour is compared with the one before it; equal neighbours would
    // mean that a press changed the number but not the look.
    for (int i = 1; i < colours.size(); ++i)
        EXPECT_NE(colours[i], colours[i - 1]) << "theme " << steps[i].paintTheme;

    // A theme item selects its theme directly, from any state.
    frame.commandAction(C::ThemeFlat1)->trigger();
    EXPECT_EQ(frame.paintTheme(), 1);
    EXPECT_EQ(checkedTheme(frame), frame.commandAction(C::ThemeFlat1));
    auto* pane = frame.findChild<CDockPaneWnd*>("IDP_4000");
    ASSERT_NE(pane, nullptr);
    // Kept as a copy, so it still holds the old colour after the theme changes.
    const QColor flatBorder = pane->borderColor();
    frame.commandAction(C::ThemeTan)->trigger();
    EXPECT_NE(pane->borderColor(), flatBorder) << "the panes follow the theme";
}

// Switching diagnostics on enables the log, shows a message and posts the tan theme. A second
// attempt, with the log already on, must do none of this.
TEST_F(FramesTest, CtrlF8SwitchesDiagnosticsOnOnceAndPostsTan) {
    CMainFrame& frame = makeFrame();
    showActive(frame);
    ASSERT_FALSE(log_->IsEnabled());
    frame.commandAction(C::EnableDiagnostics)->trigger();
    EXPECT_TRUE(log_->IsEnabled());
    // The trigger has returned while the message is still open, so the box does not block, and the
    // test can inspect it and close it itself.
    auto* box = frame.findChild<QMessageBox*>("DiagnosticsMessage");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "plexor");
    EXPECT_TRUE(box->text().startsWith("A diagnostic log will be created in: \n\n"));
    EXPECT_TRUE(box->text().endsWith("Tolvenix_plexor.log")) << box->text().toStdString();
    EXPECT_EQ(frame.paintTheme(), 2) << "the theme command is posted, not run at once";
    QApplication::processEvents();
    EXPECT_EQ(frame.paintTheme(), 4);
    EXPECT_EQ(checkedTheme(frame), frame.commandAction(C::ThemeTan));
    // The box has to be gone before the second attempt, or the search for it at the end would find
    // this one and not show whether a new one appeared.
    box->accept();
    QApplication::processEvents();

    // With the log on, the key does nothing: no message, no theme change.
    frame.commandAction(C::ThemeBlue)->trigger();
    pressKey(frame, Qt::Key_F8, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(frame.findChild<QMessageBox*>("DiagnosticsMessage"), nullptr);
    EXPECT_EQ(frame.paintTheme(), 2);
}

TEST_F(FramesTest, PlacementIsSavedAndRestored) {
    CMainFrame& first = makeFrame();
    EXPECT_FALSE(first.restorePlacement()) << "first start: the caller shows the window";
    EXPECT_FALSE(first.isVisible());
    first.setGeometry(110, 120, 640, 480);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    // Read back after the window is exposed, since the window system may have granted another
    // position or size than the one asked for.
    const QRect shown = first.geometry();
    first.close();

    CPlxProfile profile;
    EXPECT_EQ(profile.GetInt("Window", "showCmd", -1), 1);
    EXPECT_EQ(profile.GetInt("Window", "flags", -1), 0);
    EXPECT_EQ(profile.GetInt("Window", "x1", -1), shown.x());
    EXPECT_EQ(profile.GetInt("Window", "y1", -1), shown.y());
    // The second corner is stored as position plus size, one more than QRect::right() would give.
    // A window at 110,120 of 640 by 480 is saved as 110, 120, 750, 600. The default of -1 makes a
    // missing value fail the check.
    EXPECT_EQ(profile.GetInt("Window", "x2", -1), shown.x() + shown.width());
    EXPECT_EQ(profile.GetInt("Window", "y2", -1), shown.y() + shown.height());

    CMainFrame& second = makeFrame();
    ASSERT_TRUE(second.restorePlacement());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    EXPECT_EQ(second.geometry(), shown);

    // Maximised: the show command says so and the normal rectangle is kept.
    second.showMaximized();
    // Gives the window system time to carry out the maximising, so that closing saves that state.
    QTest::qWait(50);
    second.close();
    EXPECT_EQ(profile.GetInt("Window", "showCmd", -1), 3);
    EXPECT_EQ(profile.GetInt("Window", "x1", -1), shown.x());
    CMainFrame& third = makeFrame();
    ASSERT_TRUE(third.restorePlacement());
    EXPECT_TRUE(third.isMaximized());
}

// The saved window lies wholly to the right of the screen. On a screen 1920 wide starting at 0,
// with a large icon of 32, x1 is 3919 and x2 is 4519, so the width is 600. The restored window
// must start at 1920 - 32 = 1888, leaving a strip one icon wide in view.
TEST_F(FramesTest, PlacementOffTheScreenIsPulledBack) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    CPlxProfile profile;
    struct Value {
        const char* name;
        int value;
    } values[] = {{"flags", 0},
                  {"showCmd", 1},
                  {"x1", screen.right() + 2000},
                  {"y1", 40},
                  {"x2", screen.right() + 2600},
                  {"y2", 440}};
    for (const Value& value : values)
        ASSERT_TRUE(profile.WriteInt("Window", value.name, value.value));
    CMainFrame& frame = makeFrame();
    ASSERT_TRUE(frame.restorePlacement());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const int icon = frame.style()->pixelMetric(QStyle::PM_LargeIconSize);
    EXPECT_EQ(frame.geometry().x(), screen.x() + screen.width() - icon);
    EXPECT_EQ(frame.geometry().y(), 40);
    EXPECT_EQ(frame.geometry().size(), QSize(600, 400)) << "the size is kept";
    EXPECT_TRUE(screen.intersects(frame.geometry()));
}

TEST_F(FramesTest, CommandBarLayoutIsRestored) {
    CMainFrame& first = makeFrame();
    showActive(first);
    auto* toolbar = first.findChild<QToolBar*>("Standard");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(first.toolbarCommands(), CMainFrame::defaultToolbarCommands());
    EXPECT_EQ(first.toolBarArea(toolbar), Qt::TopToolBarArea);
    EXPECT_EQ(toolbar->iconSize(), QSize(24, 24));
    // Adding a toolbar the window already has moves it, here from the top to the left.
    first.addToolBar(Qt::LeftToolBarArea, toolbar);
    first.findChild<QDockWidget*>("Properties")->show();
    first.commandAction(C::ViewStatusBar)->trigger();
    // isHidden() reports that the bar itself was switched off, whatever the state of its parent
    // window.
    EXPECT_TRUE(first.statusBar()->isHidden());
    first.close();

    CMainFrame& second = makeFrame();
    showActive(second);
    // Must be looked up again: the earlier pointer belonged to the first frame, which makeFrame()
    // has destroyed.
    toolbar = second.findChild<QToolBar*>("Standard");
    EXPECT_EQ(second.toolBarArea(toolbar), Qt::LeftToolBarArea);
    EXPECT_TRUE(second.findChild<QDockWidget*>("Properties")->isVisible());
    EXPECT_FALSE(second.findChild<QDockWidget*>("Options")->isVisible());
    EXPECT_TRUE(second.statusBar()->isHidden());
    EXPECT_FALSE(second.commandAction(C::ViewStatusBar)->isChecked());

    // A layout of some other program's making is ignored, not half applied.
    ASSERT_TRUE(CPlxProfile().WriteString("CommandBars", "Layout", "garbage"));
    CMainFrame& third = makeFrame();
    showActive(third);
    EXPECT_EQ(third.toolbarCommands(), CMainFrame::defaultToolbarCommands());
}

TEST_F(FramesTest, CustomizeChangesTheToolbarAndTheChangeSurvivesARestart) {
    CMainFrame& first = makeFrame();
    showActive(first);
    // Returns with the dialog open, so the test can work its controls like a user and decide when
    // to close it.
    first.runCommand(C::Customize);
    auto* dialog = first.findChild<CCustomizeDlg*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());

    auto* categories = dialog->findChild<QListWidget*>("Categories");
    auto* commands = dialog->findChild<QListWidget*>("Commands");
    auto* toolbar = dialog->findChild<QListWidget*>("ToolbarButtons");
    QStringList names;
    for (int row = 0; row < categories->count(); ++row)
        names.append(categories->item(row)->text());
    EXPECT_EQ(names, QStringList({"File", "Edit", "View", "Window", "Help", "All Commands",
                                  "Built-in Menus", "New Menu"}));
    EXPECT_EQ(toolbar->count(), CMainFrame::defaultToolbarCommands().size());

    // A disabled button ignores click() without a sign, so the helper insists that it is enabled;
    // otherwise a wrong selection would surface much later as a wrong toolbar.
    auto click = [dialog](const char* name) {
        auto* button = dialog->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    };
    // Menus are listed but cannot go onto the toolbar.
    categories->setCurrentRow(names.indexOf("Built-in Menus"));
    commands->setCurrentRow(0);
    EXPECT_FALSE(dialog->findChild<QPushButton*>("AddButton")->isEnabled());

    // Remove Help (the last button), add New at the front, move Search first, add a separator.
    toolbar->setCurrentRow(toolbar->count() - 1);
    click("RemoveButton");
    categories->setCurrentRow(names.indexOf("All Commands"));
    // An exact match is needed because other commands also begin with this word, such as New
    // Window.
    const QList<QListWidgetItem*> found = commands->findItems("New", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    commands->setCurrentItem(found[0]);
    // With no current row, Add appends. Removing Help left rows 0 to 9, so New becomes row 10; it
    // is then selected, and the separator goes in after it as row 11.
    toolbar->setCurrentRow(-1);
    click("AddButton");
    toolbar->setCurrentRow(toolbar->count() - 1);
    click("SeparatorButton");
    // Row 1 is Search; moving it up swaps it with the start page button in row 0.
    toolbar->setCurrentRow(1);
    click("MoveUpButton");
    dialog->findChild<QCheckBox*>("LargeIcons")->setChecked(true);
    dialog->findChild<QPushButton*>("IDOK")->click();
    QApplication::processEvents();

    const QList<int> changed = {
        id(C::Search),  id(C::HomePage), 0, id(C::Print),   0, id(C::Refresh), id(C::Back),
        id(C::Forward), id(C::Stop),     0, id(C::FileNew), 0};
    EXPECT_EQ(first.toolbarCommands(), changed);
    EXPECT_EQ(first.findChild<QToolBar*>("Standard")->iconSize(), QSize(32, 32));
    first.close();

    CMainFrame& second = makeFrame();
    // The saved toolbar is already in place when makeFrame() returns, without the window being
    // shown.
    EXPECT_EQ(second.toolbarCommands(), changed);
    EXPECT_EQ(second.findChild<QToolBar*>("Standard")->iconSize(), QSize(32, 32));

    // Reset brings back the first toolbar; Cancel changes nothing.
    second.runCommand(C::Customize);
    dialog = second.findChild<CCustomizeDlg*>();
    ASSERT_NE(dialog, nullptr);
    // Reset alters just the lists in the dialog; the toolbar takes them over on OK. That is why
    // the first round, ended by Cancel, keeps the changed toolbar and the second brings back the
    // default one.
    dialog->findChild<QPushButton*>("ResetButton")->click();
    dialog->findChild<QPushButton*>("IDCANCEL")->click();
    // Lets the cancelled dialog go, since the next search is by type alone and could otherwise
    // return the old one.
    QApplication::processEvents();
    EXPECT_EQ(second.toolbarCommands(), changed);
    second.runCommand(C::Customize);
    dialog = second.findChild<CCustomizeDlg*>();
    dialog->findChild<QPushButton*>("ResetButton")->click();
    dialog->findChild<QPushButton*>("IDOK")->click();
    QApplication::processEvents();
    EXPECT_EQ(second.toolbarCommands(), CMainFrame::defaultToolbarCommands());
}

TEST_F(FramesTest, StatusBarShowsThePromptsAndPanes) {
    CMainFrame& frame = makeFrame();
    showActive(frame);
    addPage(frame, "p");
    QStatusBar* bar = frame.findChild<QStatusBar*>("StatusBar");
    ASSERT_NE(bar, nullptr);
    for (const char* pane :
         {"ID_SEPARATOR", "ID_INDICATOR_CAPS", "ID_INDICATOR_NUM", "ID_INDICATOR_SCRL"})
        EXPECT_NE(bar->findChild<QLabel*>(pane), nullptr) << pane;
    EXPECT_EQ(bar->findChild<QLabel*>("ID_SEPARATOR")->text(), "Ready");

    QToolBar* toolbar = frame.findChild<QToolBar*>("Standard");
    QWidget* home = toolbar->widgetForAction(frame.commandAction(C::HomePage));
    ASSERT_NE(home, nullptr);
    QTest::mouseMove(home);
    // Retries while events run, because the prompt appears only after the mouse move has travelled
    // through the event loop.
    QTRY_COMPARE(bar->currentMessage(), QString("Opens start page."));
    EXPECT_EQ(frame.commandAction(C::HomePage)->toolTip(), "Start Page");
    EXPECT_EQ(frame.commandAction(C::Customize)->toolTip(), "Customize");
    EXPECT_EQ(frame.commandAction(C::TextSmaller)->statusTip(), "Selects small font size.");
}

TEST_F(FramesTest, DockingPanesExistButStayClosed) {
    CMainFrame& frame = makeFrame();
    showActive(frame);
    auto* options = frame.findChild<QDockWidget*>("Options");
    auto* properties = frame.findChild<QDockWidget*>("Properties");
    ASSERT_NE(options, nullptr);
    ASSERT_NE(properties, nullptr);
    EXPECT_FALSE(options->isVisible());
    EXPECT_FALSE(properties->isVisible());
    // The cast gives null for any other class, so it checks the kind of control as well as its
    // presence: a label in this pane, a plain text editor in the other.
    auto* text = qobject_cast<QLabel*>(frame.findChild<CDockPaneWnd*>("IDP_4000")->control());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "\n\nOptions");
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(frame.findChild<CDockPaneWnd*>("IDP_4001")->control()),
              nullptr);
}

TEST_F(FramesTest, AboutShowsDialog100Modally) {
    CMainFrame& frame = makeFrame();
    showActive(frame);
    frame.commandAction(C::About)->trigger();
    auto* about = frame.findChild<CAboutDlg*>("IDD_100");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    // The dialog is modal, yet the trigger has returned, so it blocks input to the frame without
    // blocking the code that opened it.
    EXPECT_TRUE(about->isModal());
    EXPECT_EQ(about->windowTitle(), "About plexor");
    EXPECT_EQ(about->findChild<QLabel*>("IDC_STATIC")->text(), "plexor ");
    about->findChild<QPushButton*>("IDOK")->click();
    // qWait runs the event loop and also delivers deferred deletions, so the closed dialog is gone
    // by the next check.
    QTest::qWait(10);
    EXPECT_EQ(frame.findChild<CAboutDlg*>("IDD_100"), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Listing the tests needs no display, so it skips the check. Otherwise a missing display ends
    // the program with its own exit code before QApplication is built, which would abort the
    // process if it could not connect.
    if (!testsupport::onlyListsTests(argc, argv) &&
        !testsupport::displayReadyForWindowTests(argv[0]))
        return testsupport::kNoDisplayExitCode;
    // Has to exist before any widget and outlive the test run. It also takes Qt's own options out
    // of the arguments before gtest reads the rest.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
