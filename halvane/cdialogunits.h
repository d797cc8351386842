// CDialogUnits: turns the dialog units of a dialog template into pixels for the dialog's font.
//
// A horizontal unit is a quarter of the font's average character width, a vertical unit an
// eighth of its height (both measured as the system measures dialog fonts), so a layout keeps
// its proportions with any font:   base 6 x 13  =>  x 7 -> 11 px, y 18 -> 29 px (rounded)
#pragma once

class CDialogUnits {
public:
    // `averageCharWidth` and `charHeight` in pixels (the base units of the font).
    CDialogUnits(int averageCharWidth, int charHeight)
        : baseX_(averageCharWidth), baseY_(charHeight) {}

    int toPixelsX(int units) const { return scale(units, baseX_, 4); }
    int toPixelsY(int units) const { return scale(units, baseY_, 8); }

    int baseX() const { return baseX_; }
    int baseY() const { return baseY_; }

private:
    // units * base / divisor, rounded half away from zero.
    static int scale(int units, int base, int divisor);

    int baseX_;
    int baseY_;
};
