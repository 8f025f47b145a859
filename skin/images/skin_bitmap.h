// The skin's one kind of bitmap: a 32-bit top-down-addressed DIB section
// whose B, G, R bytes are premultiplied by its A byte, and the whole-image
// pixel transfers every routine of the image layer works with.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/handle.h"

namespace skin {

// All pixels of one 32-bit bitmap, B, G, R, A per pixel, rows from the top,
// no padding (stride = width * 4).
struct BitmapPixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;
};

const int kBytesPerPixel = 4;

// A new 32-bit DIB section of width x height (positive height, no palette).
// With pixels (width * height * 4 bytes), they are copied in; without, the
// section starts transparent black. Empty on failure (sizes below 1, too
// large, no memory or the copy failed), with the error in GetLastError().
core::CScopedBitmap CreateSkinBitmap(int width, int height, const uint8_t* pixels = nullptr);

// Reads every pixel of a 32-bit bitmap with one GetBitmapBits call. False,
// and pixels untouched, for another depth or a failed read.
bool ReadBitmapPixels(HBITMAP bitmap, BitmapPixels& pixels);

// Writes pixels (which must match the bitmap's size) back with one
// SetBitmapBits call. False for a mismatch or a failed write.
bool WriteBitmapPixels(HBITMAP bitmap, const BitmapPixels& pixels);

// Width and height of any bitmap; false (and 0, 0) when it has none.
bool GetBitmapSize(HBITMAP bitmap, int& width, int& height);

}  // namespace skin
