/*
 * Collects the child windows of an MDI area that are not hidden, splits them into minimised and
 * open ones, asks the layout functions for one rectangle per window and applies the rectangles by
 * index. The window lists and the rectangles run in parallel, so the order in which the windows
 * are collected decides which window gets which place.
 */
#include "quillon/app/childwindowarranger.h"

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>
#include <vector>

#include "quillon/childwindowlayout.h"

using quillon::AreaSize;
using quillon::WindowRect;

namespace {

// The step of a cascade: the height of a child window's title bar, so that each title shows.
int TitleBarHeight(const QMdiSubWindow& window) {
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window);
    const int frame =
        window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    // At least 1, so that a cascade still moves on when the style reports zero for both metrics.
    return std::max(1, title + frame);
}

void Place(QMdiSubWindow* window, const WindowRect& place) {
    window->setGeometry(place.x, place.y, place.width, place.height);
}

}  // namespace

void ArrangeChildWindows(QMdiArea& area, ChildWindowArrangement arrangement) {
    const QMdiArea::WindowOrder order = arrangement == ChildWindowArrangement::kCascade
                                            ? QMdiArea::StackingOrder
                                            : QMdiArea::CreationOrder;
    QList<QMdiSubWindow*> open;
    QList<QMdiSubWindow*> icons;
    int iconWidth = 0;
    int iconHeight = 0;
    for (QMdiSubWindow* window : area.subWindowList(order)) {
        if (window->isHidden())
            continue;
        if (window->isMinimized()) {
            icons.append(window);
            // Icons may differ in size, so the largest width and height serve for all: 160x30 and
            // 200x28 give 200x30.
            iconWidth = std::max(iconWidth, window->width());
            iconHeight = std::max(iconHeight, window->height());
        } else {
            open.append(window);
        }
    }
    const AreaSize whole{area.viewport()->width(), area.viewport()->height()};
    if (arrangement == ChildWindowArrangement::kArrangeIcons) {
        const std::vector<WindowRect> places =
            quillon::ArrangeIcons(static_cast<int>(icons.size()), whole, iconWidth, iconHeight);
        // Only the position is used, so that an icon keeps its size.
        for (qsizetype i = 0; i < icons.size(); ++i)
            icons[i]->move(places[static_cast<size_t>(i)].x, places[static_cast<size_t>(i)].y);
        return;
    }
    // The cascade takes its step from the first open window, so the list must not be empty below.
    if (open.isEmpty())
        return;
    const AreaSize above =
        quillon::AreaAboveIcons(whole, static_cast<int>(icons.size()), iconWidth, iconHeight);
    const int count = static_cast<int>(open.size());
    std::vector<WindowRect> places;
    switch (arrangement) {
        case ChildWindowArrangement::kCascade:
            places = quillon::Cascade(count, above, TitleBarHeight(*open.front()));
            break;
        case ChildWindowArrangement::kTileHorizontal:
            places = quillon::TileHorizontal(count, above);
            break;
        // kArrangeIcons has returned above, so only the vertical tile gets here.
        default:
            places = quillon::TileVertical(count, above);
            break;
    }
    for (qsizetype i = 0; i < open.size(); ++i) {
        if (open[i]->isMaximized())
            open[i]->showNormal();
        Place(open[i], places[static_cast<size_t>(i)]);
    }
}
