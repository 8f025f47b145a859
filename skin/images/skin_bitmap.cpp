/*
 * Creates 32-bit DIB sections and moves all of their pixels in and out as BitmapPixels buffers. A
 * bitmap is checked to be 32-bit and sized before any copy. CreateSkinBitmap writes straight into
 * the section's bits. ReadBitmapPixels and WriteBitmapPixels go through GetBitmapBits and
 * SetBitmapBits with a byte count of width x height x 4.
 */
#include "skin/images/skin_bitmap.h"

#include <cstring>

namespace skin {
namespace {

// Sides beyond this are refused before any memory is asked for.
const int kMaxSide = 32768;

bool Is32BitBitmap(HBITMAP bitmap, BITMAP& info) {
  // GetObjectW must fill the whole BITMAP. A bitmap of another depth, or with no area, is refused.
  if (!bitmap || ::GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) return false;
  return info.bmBitsPixel == 32 && info.bmWidth > 0 && info.bmHeight > 0;
}

size_t ByteCount(int width, int height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel;
}

}  // namespace

core::CScopedBitmap CreateSkinBitmap(int width, int height, const uint8_t* pixels) {
  // The side check runs before CreateDIBSection. Example: width 0 or 40000 fails here with
  // ERROR_INVALID_PARAMETER.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return core::CScopedBitmap();
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // With DIB_RGB_COLORS the section needs no device context.
  core::CScopedBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return core::CScopedBitmap();
  auto* target = static_cast<uint8_t*>(bits);
  // 32-bit rows need no padding, so stride is exactly width x 4. With height 3, the loop below
  // copies top row 0 into section row 2.
  const size_t stride = static_cast<size_t>(width) * kBytesPerPixel;
  if (!pixels) {
    std::memset(target, 0, ByteCount(width, height));
    return bitmap;
  }
  // The section's rows run from the bottom up; pixels' from the top down.
  for (int y = 0; y < height; ++y)
    std::memcpy(target + static_cast<size_t>(height - 1 - y) * stride, pixels + y * stride, stride);
  return bitmap;
}

bool ReadBitmapPixels(HBITMAP bitmap, BitmapPixels& pixels) {
  BITMAP info = {};
  if (!Is32BitBitmap(bitmap, info)) return false;
  // The buffer is sized from the bitmap's own width and height. A short read counts as failure,
  // and pixels is replaced only after a full read.
  std::vector<uint8_t> bytes(ByteCount(info.bmWidth, info.bmHeight));
  const LONG count = static_cast<LONG>(bytes.size());
  if (::GetBitmapBits(bitmap, count, bytes.data()) != count) return false;
  pixels.width = info.bmWidth;
  pixels.height = info.bmHeight;
  pixels.bytes.swap(bytes);
  return true;
}

bool WriteBitmapPixels(HBITMAP bitmap, const BitmapPixels& pixels) {
  BITMAP info = {};
  if (!Is32BitBitmap(bitmap, info)) return false;
  // A size mismatch is refused, so SetBitmapBits never reads past the end of pixels.bytes.
  if (info.bmWidth != pixels.width || info.bmHeight != pixels.height ||
      pixels.bytes.size() != ByteCount(pixels.width, pixels.height)) {
    return false;
  }
  const LONG count = static_cast<LONG>(pixels.bytes.size());
  return ::SetBitmapBits(bitmap, count, pixels.bytes.data()) == count;
}

bool GetBitmapSize(HBITMAP bitmap, int& width, int& height) {
  // Zeroing first gives the caller 0, 0 on every failure.
  width = height = 0;
  BITMAP info = {};
  if (!bitmap || ::GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) return false;
  width = info.bmWidth;
  height = info.bmHeight;
  return true;
}

}  // namespace skin
