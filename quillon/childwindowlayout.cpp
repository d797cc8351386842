/*
 * Works out window rectangles from counts and sizes alone, keeping no state between calls. The two
 * tilers split one axis through Share and give every window the full extent of the other.
 * ArrangeIcons and AreaAboveIcons both take their row length from IconsPerRow, so the height set
 * aside for icons matches the rows they fill.
 */
#include "quillon/childwindowlayout.h"

#include <algorithm>

namespace quillon {

namespace {

// The length and start of share `index` of `count` equal shares of `total`, the first ones a
// unit longer when it does not divide; each at least one unit long.
void Share(int total, int count, int index, int& start, int& length) {
    const int base = total / count;
    const int longer = total % count;
    // Each longer share before this one moves the start one unit on: 11 in 4 shares gives base 2
    // and longer 3, so starts 0, 3, 6, 9 and lengths 3, 3, 3, 2.
    start = index * base + std::min(index, longer);
    length = std::max(1, base + (index < longer ? 1 : 0));
}

int IconsPerRow(AreaSize area, int iconWidth) {
    // The inner minimum prevents a division by zero; the outer one matters because callers divide
    // by the result.
    return std::max(1, area.width / std::max(1, iconWidth));
}

}  // namespace

std::vector<WindowRect> ArrangeIcons(int count, AreaSize area, int iconWidth, int iconHeight) {
    std::vector<WindowRect> places;
    const int perRow = IconsPerRow(area, iconWidth);
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int column = i % perRow;
        places.push_back(
            {column * iconWidth, area.height - (row + 1) * iconHeight, iconWidth, iconHeight});
    }
    return places;
}

AreaSize AreaAboveIcons(AreaSize area, int icons, int iconWidth, int iconHeight) {
    if (icons <= 0)
        return area;
    const int perRow = IconsPerRow(area, iconWidth);
    // Rounds up, so a part-filled row counts whole: 4 icons at 3 per row give (4 + 2) / 3 = 2.
    const int rows = (icons + perRow - 1) / perRow;
    return {area.width, std::max(1, area.height - rows * std::max(0, iconHeight))};
}

std::vector<WindowRect> Cascade(int count, AreaSize area, int step) {
    step = std::max(1, step);
    const int stair = area.height / (3 * step);
    const int width = std::max(1, area.width - stair * step);
    const int height = std::max(1, area.height - stair * step);
    std::vector<WindowRect> places;
    for (int i = 0; i < count; ++i) {
        // A stair of 6 steps has 7 places, offset 0 included, hence the + 1.
        const int offset = (i % (stair + 1)) * step;
        places.push_back({offset, offset, width, height});
    }
    return places;
}

std::vector<WindowRect> TileHorizontal(int count, AreaSize area) {
    std::vector<WindowRect> places;
    for (int i = 0; i < count; ++i) {
        WindowRect place{0, 0, area.width, 0};
        Share(area.height, count, i, place.y, place.height);
        places.push_back(place);
    }
    return places;
}

std::vector<WindowRect> TileVertical(int count, AreaSize area) {
    std::vector<WindowRect> places;
    for (int i = 0; i < count; ++i) {
        WindowRect place{0, 0, 0, area.height};
        Share(area.width, count, i, place.x, place.width);
        places.push_back(place);
    }
    return places;
}

}  // namespace quillon
