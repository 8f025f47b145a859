// Texture pictures: several sprites on one background colour, cut apart
// into one bitmap per connected sprite.
#pragma once

#include <cstdint>
#include <vector>

#include "core/handle.h"
#include "skin/images/skin_bitmap.h"

namespace skin {

// The sprites of a texture in the order of their first pixel (top to
// bottom, then left to right); each entry owns its bitmap.
using SpriteList = std::vector<core::CScopedBitmap>;

// The most separate pieces a texture may hold; one more fails the cut.
const int kMaxSpriteLabels = 255;

// Cuts the 32-bit pixels (B, G, R, A; rows from the top, stride bytes
// apart) of a texture whose background is the colour of its top-left pixel
// into its 4-connected pieces and appends one bitmap per piece, of the
// piece's bounding box, holding only that piece's pixels (the rest of the
// box transparent black). The caller clears the list first. False, and
// nothing appended, for bad sizes, 255 or more provisional pieces, or a
// bitmap the system could not make.
bool CutSprites(const uint8_t* pixels, int width, int height, int stride, SpriteList& sprites);

// The same cut into pixels: appends one picture per piece to sprites.
// False, and nothing appended, for bad sizes or 255 or more provisional
// pieces.
bool CutSpritePixels(const uint8_t* pixels, int width, int height, int stride,
                     std::vector<BitmapPixels>& sprites);

// Appends one bitmap per picture of pieces to sprites, in order. False,
// and nothing appended, when a bitmap could not be made.
bool MakeSprites(const std::vector<BitmapPixels>& pieces, SpriteList& sprites);

// Deletes every sprite and empties the list.
void ClearSprites(SpriteList& sprites);

}  // namespace skin
