// The Window menu's arrangements: worked examples of each, and the properties a user sees for
// many window counts and area sizes (tiles fill the area edge to edge without overlapping, a
// cascade keeps every title bar in sight inside the area, icons line the bottom edge).
#include "quillon/childwindowlayout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quillon {

void PrintTo(const WindowRect& r, std::ostream* out) {
    *out << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
}

namespace {

using Rects = std::vector<WindowRect>;

TEST(ChildWindowLayoutTest, TileHorizontalStacksFullWidthWindows) {
    EXPECT_EQ(TileHorizontal(3, {300, 100}),
              (Rects{{0, 0, 300, 34}, {0, 34, 300, 33}, {0, 67, 300, 33}}));
    EXPECT_EQ(TileHorizontal(1, {300, 100}), (Rects{{0, 0, 300, 100}}));
    EXPECT_EQ(TileHorizontal(0, {300, 100}), Rects{});
}

TEST(ChildWindowLayoutTest, TileVerticalPutsFullHeightWindowsSideBySide) {
    EXPECT_EQ(TileVertical(4, {402, 90}),
              (Rects{{0, 0, 101, 90}, {101, 0, 101, 90}, {202, 0, 100, 90}, {302, 0, 100, 90}}));
    EXPECT_EQ(TileVertical(2, {300, 90}), (Rects{{0, 0, 150, 90}, {150, 0, 150, 90}}));
}

TEST(ChildWindowLayoutTest, CascadeMakesAStairOfEqualWindowsAndStartsAgain) {
    const Rects places = Cascade(8, {600, 400}, 20);
    ASSERT_EQ(places.size(), 8u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(places[i], (WindowRect{20 * i, 20 * i, 480, 280})) << i;
    EXPECT_EQ(places[7], (WindowRect{0, 0, 480, 280}));
    // An area too low for a stair: every window fills it, one over another.
    EXPECT_EQ(Cascade(2, {500, 50}, 20), (Rects{{0, 0, 500, 50}, {0, 0, 500, 50}}));
    // A step of nothing still makes a stair.
    EXPECT_EQ(Cascade(2, {10, 6}, 0), (Rects{{0, 0, 8, 4}, {1, 1, 8, 4}}));
}

TEST(ChildWindowLayoutTest, IconsLineTheBottomFromTheLeftInRows) {
    EXPECT_EQ(
        ArrangeIcons(4, {300, 200}, 100, 20),
        (Rects{{0, 180, 100, 20}, {100, 180, 100, 20}, {200, 180, 100, 20}, {0, 160, 100, 20}}));
    // An icon wider than the area still gets a row of its own.
    EXPECT_EQ(ArrangeIcons(2, {50, 100}, 80, 10), (Rects{{0, 90, 80, 10}, {0, 80, 80, 10}}));
    EXPECT_EQ(AreaAboveIcons({300, 200}, 4, 100, 20), (AreaSize{300, 160}));
    EXPECT_EQ(AreaAboveIcons({300, 200}, 0, 100, 20), (AreaSize{300, 200}));
    EXPECT_EQ(AreaAboveIcons({300, 30}, 9, 100, 20), (AreaSize{300, 1}));
}

struct Area {
    int count;
    AreaSize size;
};

void PrintTo(const Area& a, std::ostream* out) {
    *out << a.count << " in " << a.size.width << "x" << a.size.height;
}

class LayoutPropertiesTest : public ::testing::TestWithParam<Area> {};

// The strips of a tiling, laid end to end along one axis, cover it exactly once.
void ExpectStripsFill(const Rects& places, int length, bool alongHeight) {
    int next = 0;
    for (const WindowRect& r : places) {
        EXPECT_EQ(alongHeight ? r.y : r.x, next);
        next += alongHeight ? r.height : r.width;
        EXPECT_GT(alongHeight ? r.height : r.width, 0);
    }
    EXPECT_EQ(next, length);
}

TEST_P(LayoutPropertiesTest, TilesFillTheAreaEdgeToEdge) {
    const auto [count, area] = GetParam();
    const Rects rows = TileHorizontal(count, area);
    ASSERT_EQ(rows.size(), static_cast<size_t>(count));
    ExpectStripsFill(rows, area.height, true);
    for (const WindowRect& r : rows) {
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.width, area.width);
    }
    const Rects columns = TileVertical(count, area);
    ExpectStripsFill(columns, area.width, false);
    for (const WindowRect& r : columns) {
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.height, area.height);
    }
}

TEST_P(LayoutPropertiesTest, ACascadeStaysInsideWithEveryTitleBarInSight) {
    const auto [count, area] = GetParam();
    constexpr int kStep = 23;
    const Rects places = Cascade(count, area, kStep);
    ASSERT_EQ(places.size(), static_cast<size_t>(count));
    for (size_t i = 0; i < places.size(); ++i) {
        const WindowRect& r = places[i];
        EXPECT_EQ(r.width, places[0].width);
        EXPECT_EQ(r.height, places[0].height);
        EXPECT_LE(r.x + r.width, area.width) << i;
        EXPECT_LE(r.y + r.height, area.height) << i;
        // Each window lies a step right of and below the one behind it, or starts a new stair.
        if (i > 0 && r.x != 0) {
            EXPECT_EQ(r.x, places[i - 1].x + kStep) << i;
            EXPECT_EQ(r.y, places[i - 1].y + kStep) << i;
        }
    }
    // The stair is as tall as a third of the area allows.
    const int stair = area.height / (3 * kStep);
    if (count > stair) {
        EXPECT_EQ(places[static_cast<size_t>(stair)].y, stair * kStep);
    }
}

TEST_P(LayoutPropertiesTest, IconsSitOnTheBottomEdgeWithoutOverlapping) {
    const auto [count, area] = GetParam();
    const Rects icons = ArrangeIcons(count, area, 60, 25);
    const AreaSize above = AreaAboveIcons(area, count, 60, 25);
    for (size_t i = 0; i < icons.size(); ++i) {
        EXPECT_GE(icons[i].y, above.height) << "no open window covers an icon";
        EXPECT_EQ((area.height - icons[i].y) % 25, 0);
        for (size_t j = 0; j < i; ++j) {
            const bool apart = icons[i].x >= icons[j].x + 60 || icons[j].x >= icons[i].x + 60 ||
                               icons[i].y != icons[j].y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    if (count > 0) {
        EXPECT_EQ(icons[0], (WindowRect{0, area.height - 25, 60, 25}));
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, LayoutPropertiesTest,
                         ::testing::Values(Area{1, {640, 480}}, Area{2, {640, 480}},
                                           Area{3, {1001, 701}}, Area{5, {333, 222}},
                                           Area{7, {1920, 1080}}, Area{12, {800, 150}}),
                         [](const ::testing::TestParamInfo<Area>& param) {
                             return std::to_string(param.param.count) + "In" +
                                    std::to_string(param.param.size.width) + "x" +
                                    std::to_string(param.param.size.height);
                         });

}  // namespace
}  // namespace quillon
