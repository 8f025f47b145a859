// Drawing skin bitmaps with their per-pixel alpha and a constant alpha.
#pragma once

#include <windows.h>

#include <cstdint>

namespace skin {

// Draws the whole of bitmap stretched onto destination of target with
// AlphaBlend (source-over, premultiplied per-pixel alpha, then the constant
// alpha). False when AlphaBlend is not available, the bitmap has no size or
// the draw failed. AlphaBlend comes from msimg32.dll, loaded on first use
// and kept for the life of the process.
bool DrawAlpha(HDC target, HBITMAP bitmap, const RECT& destination, uint8_t constantAlpha);

}  // namespace skin
