// PaintTheme: the main frame's colour themes, their commands and the Next order.
//
// Each theme menu item sets a paint theme of the command bars and a theme of the docking
// panes:
//   Flat 2 32826 => 0, 0     Flat 1 32825 => 1, 1     Blue 32824 => 2, 2
//   Native 32827 => 3, 3     Tan 32828    => 4, 6
// The program starts with Blue; Next (32830) goes 0 => 1 => 2 => 3 => 4 => 0 by paint theme.
// The theme is not saved between runs.
#pragma once

#include <span>

#include "plexor/plxcommand.h"

struct PaintTheme {
    PlxCommand command;
    int paintTheme;
    int paneTheme;
    const char* name;  // the menu item's text, "Flat 2", "Blue", ...

    static constexpr int kStartPaintTheme = 2;

    // The five themes in paint-theme order.
    static std::span<const PaintTheme> All();
    // The theme a command selects; null for any other command.
    static const PaintTheme* ForCommand(PlxCommand command);
    // The theme of a paint-theme number; null outside 0 to 4.
    static const PaintTheme* ForPaintTheme(int paintTheme);
    // The theme Next moves to from `paintTheme`; an unknown number starts over at 0.
    static const PaintTheme& Next(int paintTheme);
};
