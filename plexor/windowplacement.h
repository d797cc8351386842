// WindowPlacement: the main window's saved placement and the pull-back onto the screen.
//
// The profile section "Window" holds six signed numbers: `flags`, `showCmd` and the normal
// (restored) rectangle `x1`, `y1`, `x2`, `y2` (left, top, right, bottom; right and bottom lie
// just outside the window). A first start has none of them, and a value of -1 counts as
// missing, so the window then opens where the desktop puts it.
#pragma once

class CPlxProfile;

struct WindowPlacement {
    // Show commands.
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMinimized = 2;
    static constexpr int kShowMaximized = 3;
    // Flag: a minimised window goes back to maximised when restored.
    static constexpr int kRestoreToMaximized = 2;

    // The screen the placement has to stay on, in the same coordinates as the rectangle.
    struct ScreenArea {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };

    int flags = 0;
    int showCmd = kShowNormal;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // Reads the six values of "Window"; false (leaving `placement` alone) when any of them is
    // missing, no number, or -1.
    static bool Read(const CPlxProfile& profile, WindowPlacement& placement);
    // Writes the six values to "Window"; false when the profile refuses one.
    bool Write(CPlxProfile& profile) const;

    // The placement moved so that the window stays reachable on `screen`, its size kept:
    // the left edge at most the screen's right edge minus `iconWidth`, the top edge at most
    // the bottom edge minus `iconHeight`, and a window lying wholly left of or above the
    // screen moved to its left or top edge. With a 1920 x 1080 screen and 32-pixel icons:
    //   (3000, 100)-(3800, 700) => (1888, 100)-(2688, 700)
    //   (-900, 100)-(-100, 700) => (0, 100)-(800, 700);   (10, 20)-(810, 620) unchanged
    WindowPlacement PulledBack(const ScreenArea& screen, int iconWidth, int iconHeight) const;

    bool operator==(const WindowPlacement&) const = default;
};
