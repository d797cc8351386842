// CommandBarsState: the main frame's toolbar layout, contents and options in the profile.
//
// Section "CommandBars" holds three values, each optional:
//   "Layout"    binary   the window's layout of toolbars and docking panes, as the windowing
//                        toolkit saved it (opaque here)
//   "Standard"  text     the commands of the "Standard" toolbar in order, 0 for a separator:
//                        "32789,32790,0,57607"
//   "Options"   number   the option bits below
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CPlxProfile;

struct CommandBarsState {
    // Option bits.
    static constexpr int kLargeIcons = 1;
    static constexpr int kNoScreenTips = 2;
    static constexpr int kStatusBarHidden = 4;

    std::string layout;  // empty: none saved
    bool hasToolbar = false;
    std::vector<int> toolbarCommands;
    bool hasOptions = false;
    int options = 0;

    // Reads what "CommandBars" holds; values that are missing or of another type, and a
    // "Standard" text that does not parse, are left out. False when nothing was read.
    static bool Read(const CPlxProfile& profile, CommandBarsState& state);
    // Writes every value; false when the profile refuses one.
    bool Write(CPlxProfile& profile) const;

    // "32789,32790,0,57607" <=> {32789, 32790, 0, 57607}; "" <=> {}.
    static std::string FormatCommands(const std::vector<int>& commands);
    // False for anything but comma-separated decimal numbers from 0 to 65535 ("1,,2", "x",
    // "-3", "70000").
    static bool ParseCommands(std::string_view text, std::vector<int>& commands);
};
