// Where the Window menu puts the child windows of the main window's client area, as programs
// with many document windows inside one have always done it:
//   Cascade          the open windows on a stair from the top left, each the same size, each
//                    one step right of and below the one behind it, every title bar in sight;
//   Tile Horizontal  one above another, each the area's full width;
//   Tile Vertical    side by side, each the area's full height;
//   Arrange Icons    the minimised windows in a row along the bottom edge, from the left.
// Open windows are cascaded and tiled above the rows the minimised ones take, so that no icon
// is covered. Plain geometry in pixels of the client area; no window is touched here.
#pragma once

#include <vector>

namespace quillon {

// A window's place: its top left corner in the client area, and its size.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// The size of the part of the client area windows are arranged in.
struct AreaSize {
    int width = 0;
    int height = 0;
    bool operator==(const AreaSize&) const = default;
};

// The places of `count` minimised windows, each `iconWidth` x `iconHeight`: along the bottom
// edge from the left, as many in a row as the width holds (at least one), the next row on top
// of the last. Area 300 x 200, icons 100 x 20, 4 of them:
//   (0,180) (100,180) (200,180) (0,160)
std::vector<WindowRect> ArrangeIcons(int count, AreaSize area, int iconWidth, int iconHeight);

// The area above the rows ArrangeIcons gives `icons` minimised windows; the whole area without
// any. Never less than one pixel high. Area 300 x 200, icons 100 x 20, 4 of them => 300 x 160.
AreaSize AreaAboveIcons(AreaSize area, int icons, int iconWidth, int iconHeight);

// The places of `count` open windows, the one furthest behind first: each `step` pixels (a
// title bar's height) right of and below the one before; as many steps as a third of the
// height holds make the stair, then it starts again at the top left. Every window has the
// area's size less the stair: area 600 x 400, step 20 => 6 steps, windows 480 x 280 at
// (0,0) (20,20) ... (120,120), then (0,0) again for the 8th.
std::vector<WindowRect> Cascade(int count, AreaSize area, int step);

// `count` windows one above another, each the full width and an equal share of the height;
// when the height does not divide, the first windows are a pixel higher, so that together they
// fill it: 3 windows in 300 x 100 => (0,0,300,34) (0,34,300,33) (0,67,300,33).
std::vector<WindowRect> TileHorizontal(int count, AreaSize area);

// `count` windows side by side, each the full height and an equal share of the width, the
// first ones a pixel wider when it does not divide.
std::vector<WindowRect> TileVertical(int count, AreaSize area);

}  // namespace quillon
