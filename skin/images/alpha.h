// Per-pixel alpha arithmetic on skin bitmaps: premultiplying colours by
// their alpha and replacing alpha with a separate mask picture.
#pragma once

#include <windows.h>

#include <cstdint>

namespace skin {

// (a * c + 255) >> 8 in 16 bits: keeps 255 at 255 and 0 at 0.
inline uint8_t ScaleByAlpha(uint8_t colour, uint8_t alpha) {
  return static_cast<uint8_t>((static_cast<uint16_t>(alpha) * colour + 255) >> 8);
}

// Multiplies B, G, R of every pixel by its alpha. False (bitmap unchanged)
// for a bitmap that is not 32 bits per pixel or a failed read or write.
bool PremultiplyAlpha(HBITMAP bitmap);

// Takes each pixel's alpha m from the blue byte of the same pixel of mask:
// the image's B, G, R are scaled by m and its alpha becomes m. Both must be
// 32-bit bitmaps of the same size; false (image unchanged) otherwise or
// when the write fails. The mask stays the caller's.
bool ApplyAlphaMask(HBITMAP image, HBITMAP mask);

}  // namespace skin
