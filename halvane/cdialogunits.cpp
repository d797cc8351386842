/*
 * Turns dialog units into pixels, rounding by magnitude: 7 * 6 / 4 gives 11, -7 gives -11.
 */
#include "halvane/cdialogunits.h"

#include <cstdint>

int CDialogUnits::scale(int units, int base, int divisor) {
    const int64_t product = int64_t{units} * base;
    const int64_t half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor
                                         : -((-product + half) / divisor));
}
