// Placing a dialog's template on screen: dialog units are a quarter of the
// font's average character width across and an eighth of its height down.
#pragma once

namespace winapi {

struct BaseUnits {
    int width;   // average character width in pixels
    int height;  // character height in pixels
};

struct PixelRect {
    int x, y, cx, cy;
};

// Average width of the font's 52 letters, as Windows takes it, from the
// pixel width of "A..Za..z" set in that font, rounded to nearest.
int AverageCharWidth(int widthOfAlphabet);

PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, BaseUnits units);

}  // namespace winapi
