// Helpers of the picture layer's tests: skin bitmaps made from pixel lists
// and read back as pixel values.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/handle.h"
#include "skin/images/skin_bitmap.h"

namespace test {

// A pixel as the 32-bit DIB stores it: 0xAARRGGBB.
inline uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(g) << 8 | b;
}

// A skin bitmap holding the pixels (0xAARRGGBB, rows from the top) as given.
inline core::CScopedBitmap BitmapOf(int width, int height, const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> bytes(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    for (int c = 0; c < 4; ++c) bytes[i * 4 + c] = static_cast<uint8_t>(argb[i] >> (8 * c));
  }
  return skin::CreateSkinBitmap(width, height, bytes.data());
}

// Every pixel of a 32-bit bitmap as 0xAARRGGBB; empty when unreadable.
inline std::vector<uint32_t> PixelsOf(HBITMAP bitmap) {
  skin::BitmapPixels pixels;
  std::vector<uint32_t> argb;
  if (!skin::ReadBitmapPixels(bitmap, pixels)) return argb;
  for (size_t i = 0; i < pixels.bytes.size(); i += 4) {
    argb.push_back(Argb(pixels.bytes[i + 3], pixels.bytes[i + 2], pixels.bytes[i + 1], pixels.bytes[i]));
  }
  return argb;
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Width and height of a bitmap as a pair, for comparisons.
inline std::pair<int, int> SizeOf(HBITMAP bitmap) {
  int width = 0, height = 0;
  skin::GetBitmapSize(bitmap, width, height);
  return {width, height};
}

}  // namespace test
