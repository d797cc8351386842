// The main frame's saved state and themes, without a window: the placement in "Window" with
// the pull-back onto the screen, the toolbar state in "CommandBars", the theme table and Next.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "plexor/commandbarsstate.h"
#include "plexor/cplxprofile.h"
#include "plexor/painttheme.h"
#include "plexor/windowplacement.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryStatus;
using platform::RegistryValue;

// Gives each test a registry folder of its own by way of TOLVENIX_REGISTRY_DIR, so that tests
// start without saved values and do not touch the user's settings.
class FrameStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's inside the string itself, which is why a changeable string
        // is passed and then copied to base_.
        std::string pattern = (fs::temp_directory_path() / "plexor-frames-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        ::setenv("TOLVENIX_REGISTRY_DIR", base_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        fs::remove_all(base_);
    }

    // Writes a value of a chosen type straight into the profile's section, which lets tests store
    // what the writers under test would not. It returns nothing, as ASSERT requires.
    void setValue(const std::string& section, const std::string& name, const RegistryValue& value) {
        RegistryKey key;
        ASSERT_EQ(key.create(RegistryRoot::kCurrentUser, profile_.SectionKey(section)),
                  RegistryStatus::kOk);
        ASSERT_EQ(key.writeValue(name, value), RegistryStatus::kOk);
    }

    fs::path base_;
    CPlxProfile profile_;
};

TEST_F(FrameStateTest, PlacementRoundTripsThroughTheWindowSection) {
    // Six different values, so that two swapped fields would show. The left edge is -20 because
    // negative positions are valid and must survive, although -1 has a meaning of its own in the
    // tests below.
    const WindowPlacement saved{
        WindowPlacement::kRestoreToMaximized, WindowPlacement::kShowMinimized, -20, 30, 1000, 700};
    ASSERT_TRUE(saved.Write(profile_));
    EXPECT_EQ(profile_.GetInt("Window", "x1", 0), -20);
    EXPECT_EQ(profile_.GetInt("Window", "y2", 0), 700);
    WindowPlacement read;
    ASSERT_TRUE(WindowPlacement::Read(profile_, read));
    EXPECT_EQ(read, saved);
}

TEST_F(FrameStateTest, PlacementWithAMissingOrMinusOneValueIsNotRestored) {
    // Read must not touch its target when it fails. These values differ from those written below,
    // so a partly filled result would be noticed.
    WindowPlacement untouched{0, 1, 1, 2, 3, 4};
    WindowPlacement read = untouched;
    EXPECT_FALSE(WindowPlacement::Read(profile_, read)) << "first start";
    EXPECT_EQ(read, untouched);

    const char* const names[] = {"flags", "showCmd", "x1", "y1", "x2", "y2"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The complete placement is written again for each name, because the round before left one
        // value broken. The extra parentheses keep the macro from splitting the braces at their
        // commas.
        ASSERT_TRUE((WindowPlacement{0, 1, 10, 20, 810, 620}.Write(profile_)));
        // A stored -1 counts as a missing value, so a window edge at exactly -1 cannot be restored
        // either.
        ASSERT_TRUE(profile_.WriteInt("Window", name, -1));
        EXPECT_FALSE(WindowPlacement::Read(profile_, read));
        setValue("Window", name, RegistryValue::fromString("5"));
        EXPECT_FALSE(WindowPlacement::Read(profile_, read)) << "a text value is no number";
    }
    // Still unchanged after thirteen failed reads: the first start and two for each of the six
    // names.
    EXPECT_EQ(read, untouched);
}

TEST(WindowPlacementTest, PullBackKeepsTheWindowReachable) {
    const WindowPlacement::ScreenArea screen{0, 0, 1920, 1080};
    // With a margin of 32 the left edge may be at most 1920 - 32 = 1888 and the top at most 1080 -
    // 32 = 1048. A window at 3000 to 3800 moves to 1888 to 2688 and keeps its width of 800. A
    // window wholly off to the left or above moves to 0, and a bottom edge at exactly 0 counts as
    // wholly above. One that is partly visible stays.
    struct Case {
        const char* name;
        int left, top, right, bottom;
        int wantLeft, wantTop, wantRight, wantBottom;
    } cases[] = {
        {"on screen", 10, 20, 810, 620, 10, 20, 810, 620},
        {"left edge beyond the right edge", 3000, 100, 3800, 700, 1888, 100, 2688, 700},
        {"left edge just at the limit", 1888, 100, 2688, 700, 1888, 100, 2688, 700},
        {"left edge one past the limit", 1889, 100, 2689, 700, 1888, 100, 2688, 700},
        {"top edge below the bottom", 100, 1500, 900, 2100, 100, 1048, 900, 1648},
        {"both beyond", 5000, 5000, 5100, 5100, 1888, 1048, 1988, 1148},
        {"wholly left of the screen", -900, 100, -100, 700, 0, 100, 800, 700},
        {"wholly above the screen", 100, -700, 900, 0, 100, 0, 900, 700},
        {"partly left of the screen stays", -300, 100, 500, 700, -300, 100, 500, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Flags 2 and show command 3 are there to be carried through: only the rectangle may
        // change.
        const WindowPlacement placement{2, 3, c.left, c.top, c.right, c.bottom};
        const WindowPlacement pulled = placement.PulledBack(screen, 32, 32);
        EXPECT_EQ(pulled,
                  (WindowPlacement{2, 3, c.wantLeft, c.wantTop, c.wantRight, c.wantBottom}));
    }
}

TEST(WindowPlacementTest, PullBackUsesTheScreenOrigin) {
    const WindowPlacement placement{0, 1, 3000, 50, 3400, 450};
    // The area is given by origin and size, so the limit is 1920 + 1280 - 48 = 3152. A left edge
    // of 3000 is within it, though it would be off a screen that started at 0.
    const WindowPlacement pulled = placement.PulledBack({1920, 0, 1280, 1024}, 48, 48);
    EXPECT_EQ(pulled, (WindowPlacement{0, 1, 3000, 50, 3400, 450}));
    // Past the limit: 4000 goes back to 3152, and the width of 400 puts the right edge at 3552.
    const WindowPlacement far =
        WindowPlacement{0, 1, 4000, 50, 4400, 450}.PulledBack({1920, 0, 1280, 1024}, 48, 48);
    EXPECT_EQ(far, (WindowPlacement{0, 1, 3152, 50, 3552, 450}));
}

TEST_F(FrameStateTest, CommandBarsRoundTrip) {
    CommandBarsState state;
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end. Three bytes and the six letters make nine.
    state.layout = std::string("\x00\xff\x01layout", 9);
    state.hasToolbar = true;
    // Includes a 0 between two commands, which must be kept in its place and not taken for the end
    // of the list.
    state.toolbarCommands = {32789, 0, 57600};
    state.hasOptions = true;
    state.options = CommandBarsState::kLargeIcons | CommandBarsState::kStatusBarHidden;
    ASSERT_TRUE(state.Write(profile_));

    CommandBarsState read;
    ASSERT_TRUE(CommandBarsState::Read(profile_, read));
    EXPECT_EQ(read.layout, state.layout);
    EXPECT_TRUE(read.hasToolbar);
    EXPECT_EQ(read.toolbarCommands, state.toolbarCommands);
    EXPECT_TRUE(read.hasOptions);
    EXPECT_EQ(read.options, state.options);

    // An empty toolbar must be told apart from one never saved. hasToolbar carries that
    // difference, as the command list is empty in both cases.
    state.toolbarCommands.clear();
    ASSERT_TRUE(state.Write(profile_));
    // The same object is read into again, so Read has to drop the three commands from the first
    // time.
    ASSERT_TRUE(CommandBarsState::Read(profile_, read));
    EXPECT_TRUE(read.hasToolbar) << "an emptied toolbar stays empty";
    EXPECT_TRUE(read.toolbarCommands.empty());
}

TEST_F(FrameStateTest, CommandBarsValuesOfTheWrongKindAreLeftOut) {
    CommandBarsState read;
    EXPECT_FALSE(CommandBarsState::Read(profile_, read)) << "first start";

    // Three values, each wrong in its own way: text for binary data, a list with an entry that is
    // no number, and text for a number. None is usable, so Read reports failure as on a first
    // start.
    setValue("CommandBars", "Layout", RegistryValue::fromString("not binary"));
    setValue("CommandBars", "Standard", RegistryValue::fromString("32789,x"));
    setValue("CommandBars", "Options", RegistryValue::fromString("1"));
    EXPECT_FALSE(CommandBarsState::Read(profile_, read));
    EXPECT_TRUE(read.layout.empty());
    EXPECT_FALSE(read.hasToolbar);
    EXPECT_TRUE(read.toolbarCommands.empty());
    EXPECT_FALSE(read.hasOptions);

    // One good value is enough for Read to succeed. The two bad ones beside it are still left out.
    setValue("CommandBars", "Options", RegistryValue::fromDword(2));
    ASSERT_TRUE(CommandBarsState::Read(profile_, read));
    EXPECT_FALSE(read.hasToolbar);
    EXPECT_EQ(read.options, 2);
}

TEST(CommandBarsStateTest, CommandListText) {
    // Empty text is a valid, empty list, while an empty entry inside a list is an error. Values
    // run up to 65535. The last row has twenty digits, more than a 64-bit integer can hold, so
    // overflow must be refused and not wrapped round.
    struct Case {
        const char* text;
        bool ok;
        std::vector<int> commands;
    } cases[] = {
        {"", true, {}},
        {"32789", true, {32789}},
        {"32789,32790,0,57607", true, {32789, 32790, 0, 57607}},
        {"65535", true, {65535}},
        {"65536", false, {}},
        {"-3", false, {}},
        {"1,,2", false, {}},
        {"1,", false, {}},
        {",1", false, {}},
        {"1 ,2", false, {}},
        {"x", false, {}},
        {"99999999999999999999", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The 7 serves both outcomes: it must be gone after a success, even for the empty list,
        // and still be there after a failure.
        std::vector<int> commands{7};
        EXPECT_EQ(CommandBarsState::ParseCommands(c.text, commands), c.ok);
        if (c.ok) {
            EXPECT_EQ(commands, c.commands);
            // Formatting gives back the very text that was parsed, with no blanks and no comma at
            // the end.
            EXPECT_EQ(CommandBarsState::FormatCommands(commands), c.text);
        } else {
            EXPECT_EQ(commands, std::vector<int>{7}) << "untouched on failure";
        }
    }
}

TEST(PaintThemeTest, ThemeTable) {
    // The paint theme and the pane theme are separate numbers: they agree for the first four, but
    // Tan pairs 4 with 6. Neither can be used in place of the other.
    struct Case {
        PlxCommand command;
        int paintTheme;
        int paneTheme;
        const char* name;
    } cases[] = {
        {PlxCommand::ThemeFlat2, 0, 0, "Flat 2"}, {PlxCommand::ThemeFlat1, 1, 1, "Flat 1"},
        {PlxCommand::ThemeBlue, 2, 2, "Blue"},    {PlxCommand::ThemeNative, 3, 3, "Native"},
        {PlxCommand::ThemeTan, 4, 6, "Tan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaintTheme* theme = PaintTheme::ForCommand(c.command);
        // Asserted, since the lines below read through the pointer.
        ASSERT_NE(theme, nullptr);
        EXPECT_EQ(theme->paintTheme, c.paintTheme);
        EXPECT_EQ(theme->paneTheme, c.paneTheme);
        EXPECT_STREQ(theme->name, c.name);
        // Compares pointers, so both lookups must lead to the same table entry and not just to an
        // equal one.
        EXPECT_EQ(PaintTheme::ForPaintTheme(c.paintTheme), theme);
    }
    // NextTheme is a command about themes but names none itself, so it has no entry.
    EXPECT_EQ(PaintTheme::ForCommand(PlxCommand::NextTheme), nullptr);
    // Paint themes run from 0 to 4. The values just outside on either side give null.
    EXPECT_EQ(PaintTheme::ForPaintTheme(5), nullptr);
    EXPECT_EQ(PaintTheme::ForPaintTheme(-1), nullptr);
    EXPECT_EQ(PaintTheme::kStartPaintTheme, 2);
}

TEST(PaintThemeTest, NextCyclesThroughAllFiveAndBack) {
    std::vector<int> order;
    int paintTheme = PaintTheme::kStartPaintTheme;
    // Five presses from start theme 2 give 3, 4, 0, 1 and 2: past the last theme the count wraps
    // to 0, and the fifth press is back at the start.
    for (int press = 0; press < 5; ++press) {
        paintTheme = PaintTheme::Next(paintTheme).paintTheme;
        order.push_back(paintTheme);
    }
    EXPECT_EQ(order, (std::vector<int>{3, 4, 0, 1, 2}));
    EXPECT_EQ(PaintTheme::Next(4).command, PlxCommand::ThemeFlat2);
    // A number that is no theme leads to the first one, so an unknown current theme still gives a
    // valid next one.
    EXPECT_EQ(PaintTheme::Next(17).paintTheme, 0);
}

}  // namespace
