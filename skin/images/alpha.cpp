/*
 * Works on the raw B, G, R, A bytes of skin bitmaps: each function reads the pixels, scales each
 * pixel's colour bytes by an alpha with ScaleByAlpha, and writes the pixels back.
 */
#include "skin/images/alpha.h"

#include "skin/images/skin_bitmap.h"

namespace skin {
namespace {

// Byte positions inside one B, G, R, A pixel.
const size_t kAlphaByte = 3;

void ScalePixel(uint8_t* pixel, uint8_t alpha) {
  for (size_t channel = 0; channel < kAlphaByte; ++channel) {
    pixel[channel] = ScaleByAlpha(pixel[channel], alpha);
  }
}

}  // namespace

bool PremultiplyAlpha(HBITMAP bitmap) {
  BitmapPixels pixels;
  if (!ReadBitmapPixels(bitmap, pixels)) return false;
  for (size_t i = 0; i < pixels.bytes.size(); i += kBytesPerPixel) {
    // For example, a colour byte of 200 with alpha 128 becomes (25600 + 255) >> 8 = 100.
    ScalePixel(&pixels.bytes[i], pixels.bytes[i + kAlphaByte]);
  }
  return WriteBitmapPixels(bitmap, pixels);
}

bool ApplyAlphaMask(HBITMAP image, HBITMAP mask) {
  BitmapPixels pixels, maskPixels;
  if (!ReadBitmapPixels(image, pixels) || !ReadBitmapPixels(mask, maskPixels)) return false;
  if (pixels.width != maskPixels.width || pixels.height != maskPixels.height) return false;
  for (size_t i = 0; i < pixels.bytes.size(); i += kBytesPerPixel) {
    // Only the blue byte of each mask pixel is read.
    const uint8_t alpha = maskPixels.bytes[i];  // the mask's blue byte
    ScalePixel(&pixels.bytes[i], alpha);
    // The new alpha is stored after the colours are scaled by it, so the image ends premultiplied.
    pixels.bytes[i + kAlphaByte] = alpha;
  }
  return WriteBitmapPixels(image, pixels);
}

}  // namespace skin
