// CMainFrame: the placement in "Window" and the command bars in "CommandBars".
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "plexor/app/cmainframe.h"
#include "plexor/clocalbrowser.h"
#include "plexor/commandbarsstate.h"
#include "plexor/windowplacement.h"

namespace {

// The layout format of QMainWindow::saveState, so a layout of another format is refused.
constexpr int kLayoutVersion = 1;

// savePlacement writes only kShowMinimized of these three, so 6 and 7 matter just for a placement
// that something else stored.
bool isMinimisedShowCommand(int showCmd) {
    // Minimise, show minimised without activating, show minimised in the background.
    return showCmd == WindowPlacement::kShowMinimized || showCmd == 6 || showCmd == 7;
}

}  // namespace

// On true the window is already shown in its saved state; on false nothing was touched, and
// CplxApp::InitInstance shows the frame itself.
bool CMainFrame::restorePlacement() {
    WindowPlacement placement;
    if (!WindowPlacement::Read(browser_.Profile(), placement))
        return false;
    WindowPlacement::ScreenArea area;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect geometry = screen->geometry();
        area = {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
    }
    const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize);
    placement = placement.PulledBack(area, icon, icon);
    // The geometry is set before any show state, so it becomes the size a minimised or maximised
    // window returns to. qMax keeps an empty or inverted rectangle at least one pixel wide and
    // high.
    setGeometry(placement.left, placement.top, qMax(1, placement.right - placement.left),
                qMax(1, placement.bottom - placement.top));
    if (isMinimisedShowCommand(placement.showCmd)) {
        setWindowState(placement.flags & WindowPlacement::kRestoreToMaximized
                           ? Qt::WindowMinimized | Qt::WindowMaximized
                           : Qt::WindowMinimized);
        // show() keeps the minimised state just set, which showNormal() would clear.
        show();
    } else if (placement.showCmd == WindowPlacement::kShowMaximized) {
        showMaximized();
    } else {
        // Normal, and any other show command: a saved placement never hides the window.
        showNormal();
    }
    return true;
}

void CMainFrame::savePlacement() {
    const Qt::WindowStates state = windowState();
    QRect normal = geometry();
    // In these states geometry() is not the size to return to, so the normal geometry replaces it
    // where Qt has a valid one.
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        if (normalGeometry().isValid())
            normal = normalGeometry();
    }
    WindowPlacement placement;
    // Minimised is tested first; a window that is also maximised keeps that in the flag below.
    // Full screen alone is stored as normal.
    placement.showCmd = state & Qt::WindowMinimized   ? WindowPlacement::kShowMinimized
                        : state & Qt::WindowMaximized ? WindowPlacement::kShowMaximized
                                                      : WindowPlacement::kShowNormal;
    placement.flags = (state & Qt::WindowMinimized) && (state & Qt::WindowMaximized)
                          ? WindowPlacement::kRestoreToMaximized
                          : 0;
    placement.left = normal.x();
    placement.top = normal.y();
    // The right and bottom edges are exclusive, unlike QRect::right(): x 100 and width 800 store
    // 900, and restorePlacement gets 900 - 100 = 800 back.
    placement.right = normal.x() + normal.width();
    placement.bottom = normal.y() + normal.height();
    placement.Write(browser_.Profile());
}

bool CMainFrame::restoreCommandBars() {
    CommandBarsState state;
    if (!CommandBarsState::Read(browser_.Profile(), state))
        return false;
    if (state.hasToolbar)
        setToolbarCommands(QList<int>(state.toolbarCommands.begin(), state.toolbarCommands.end()));
    if (state.hasOptions)
        setCommandBarOptions(state.options);
    // A layout that restoreState refuses leaves the bars as they are, and the result is still
    // true.
    if (!state.layout.empty())
        restoreState(QByteArray(state.layout.data(), static_cast<qsizetype>(state.layout.size())),
                     kLayoutVersion);
    // The layout may have hidden or shown the toolbar, so the menu's check mark follows it.
    // isHidden() also works before the frame is shown, when isVisible() would be false.
    commandAction(PlxCommand::ViewToolbar)->setChecked(!toolBar_->isHidden());
    return true;
}

void CMainFrame::saveCommandBars() {
    CommandBarsState state;
    const QByteArray layout = saveState(kLayoutVersion);
    state.layout.assign(layout.constData(), static_cast<size_t>(layout.size()));
    // Set even for an empty list, so that a toolbar with no commands comes back empty.
    state.hasToolbar = true;
    const QList<int> commands = toolbarCommands();
    state.toolbarCommands.assign(commands.begin(), commands.end());
    state.hasOptions = true;
    state.options = commandBarOptions();
    state.Write(browser_.Profile());
}
