/*
 * Checks the conversion of dialog units to pixels: units * baseX / 4 across and units * baseY / 8
 * down, halves rounded away from zero, so -7 with base 6 gives -10.5 and then -11.
 */
#include "halvane/cdialogunits.h"

#include <gtest/gtest.h>

namespace {

TEST(CDialogUnitsTest, ScalesByQuarterWidthAndEighthHeight) {
    struct Case {
        int baseX, baseY, units, pixelsX, pixelsY;
    } cases[] = {
        {6, 13, 0, 0, 0},       {6, 13, 7, 11, 11},   {6, 13, 320, 480, 520},
        {6, 13, 269, 404, 437}, {7, 16, 50, 88, 100}, {6, 13, -7, -11, -11},
    };
    for (const Case& c : cases) {
        const CDialogUnits units(c.baseX, c.baseY);
        EXPECT_EQ(units.toPixelsX(c.units), c.pixelsX) << c.units;
        EXPECT_EQ(units.toPixelsY(c.units), c.pixelsY) << c.units;
    }
}

}  // namespace
