/*
 * Turns template coordinates into pixels with integer arithmetic, rounding to nearest.
 */
#include "dialog_layout.h"

namespace winapi {

// Halving after the division by 26 rounds to nearest: 390 pixels give 15 per letter pair, then (15
// + 1) / 2 = 8.
int AverageCharWidth(int widthOfAlphabet) { return (widthOfAlphabet / 26 + 1) / 2; }

namespace {
int Scale(int value, int unit, int divisor) {
    // Rounded to nearest, as MulDiv does.
    const long long product = static_cast<long long>(value) * unit;
    return static_cast<int>(product >= 0 ? (product + divisor / 2) / divisor : (product - divisor / 2) / divisor);
}
}  // namespace

PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, BaseUnits units) {
    return {Scale(x, units.width, 4), Scale(y, units.height, 8), Scale(cx, units.width, 4),
            Scale(cy, units.height, 8)};
}

}  // namespace winapi
