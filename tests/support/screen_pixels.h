// What the user sees of a window, read back from the screen (the screen DC
// copied into a bitmap), and the comparisons the tests make on it: how many
// pixels changed, and whether a focus mark's dotted frame is drawn.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "skin/images/skin_bitmap.h"

namespace test {

// The screen pixels of a rectangle in screen coordinates, row by row (B,
// G, R and a fourth byte); empty pixels when the screen cannot be read.
skin::BitmapPixels ScreenPixels(const RECT& screen);
// The same under the window's rectangle.
skin::BitmapPixels ScreenPixels(HWND window);

// Pixels whose colour differs (the fourth byte aside); -1 for pictures of
// other sizes.
int DifferingPixels(const skin::BitmapPixels& a, const skin::BitmapPixels& b);

// Pixels of a focus mark's dotted frame: black and white alternating
// along a row or a column for three pixels. Pictures, texts and edges of
// the shipped themes have next to none of them.
int FocusMarkDots(const skin::BitmapPixels& pixels);

}  // namespace test
