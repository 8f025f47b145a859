/*
 * Turns image bytes into a premultiplied 32-bit skin bitmap along two paths. PngImage decodes PNG
 * data, whose straight-alpha pixels are copied into a new bitmap and then premultiplied. Any other
 * bytes are copied into a memory stream for OleLoadPicture, and the loaded picture is rendered at
 * the display's pixel size. A transparent picture is rendered twice, once on white and once on
 * black, and the two renders are compared to set alpha; an opaque picture is rendered once and
 * gets alpha 255 everywhere. Each failing step returns an empty bitmap, and the scoped handles
 * free whatever was made before it.
 */
#include "skin/images/decode_image.h"

#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstring>

#include "skin/images/alpha.h"
#include "skin/images/png_decode.h"
#include "skin/images/skin_bitmap.h"

namespace skin {
namespace {

// HIMETRIC units per inch: 2540 hundredths of a millimetre.
const int kHimetricPerInch = 2540;

// PNG pixels carry straight alpha but skin bitmaps carry premultiplied colour, so the copied
// bitmap is premultiplied in place. If that fails, the half-made bitmap is dropped and the caller
// gets an empty result.
core::CScopedBitmap BitmapFromPng(const PngImage& png) {
  core::CScopedBitmap bitmap = CreateSkinBitmap(png.Width(), png.Height(), png.Pixels().data());
  if (bitmap && !PremultiplyAlpha(bitmap.Get())) return core::CScopedBitmap();
  return bitmap;
}

// A stream over a copy of the bytes; the stream owns its memory block.
core::CScopedComReference<IStream> StreamOverCopy(const uint8_t* data, size_t size) {
  // The stream is created over an HGLOBAL, so the copy goes into global memory. A moveable block
  // must be locked to get a pointer, and unlocked before the stream takes it.
  core::CScopedGlobalMemory block(::GlobalAlloc(GMEM_MOVEABLE, size));
  void* target = block ? ::GlobalLock(block.Get()) : nullptr;
  if (!target) return core::CScopedComReference<IStream>();
  std::memcpy(target, data, size);
  ::GlobalUnlock(block.Get());
  IStream* stream = nullptr;
  // TRUE makes the stream free the block on its last release. For that reason the scoped handle
  // gives up ownership only after the stream exists; on failure the handle still frees the block.
  if (FAILED(::CreateStreamOnHGlobal(block.Get(), TRUE, &stream))) {
    return core::CScopedComReference<IStream>();
  }
  (void)block.Release();  // the stream frees it
  return core::CScopedComReference<IStream>(stream);
}

// Renders picture into a 32-bit bitmap of width x height whose every byte
// was first set to fill.
core::CScopedBitmap RenderPicture(IPicture* picture, int width, int height, uint8_t fill,
                                  OLE_XSIZE_HIMETRIC himetricWidth,
                                  OLE_YSIZE_HIMETRIC himetricHeight) {
  // Every byte is first set to fill, so pixels the picture does not draw keep that value.
  // PictureToBitmap passes 0xFF (white) and 0 (black) and compares the two renders.
  core::CScopedBitmap bitmap = CreateSkinBitmap(width, height);
  BitmapPixels pixels;
  if (!bitmap || !ReadBitmapPixels(bitmap.Get(), pixels)) return core::CScopedBitmap();
  std::memset(pixels.bytes.data(), fill, pixels.bytes.size());
  if (!WriteBitmapPixels(bitmap.Get(), pixels)) return core::CScopedBitmap();
  // The memory DC exists only to hold the bitmap as the render target. selection is declared after
  // dc, so the bitmap is deselected before the DC is deleted.
  core::CScopedCreatedDC dc(::CreateCompatibleDC(nullptr));
  core::CScopedSelectObject selection(dc.Get(), bitmap.Get());
  if (!selection.IsValid()) return core::CScopedBitmap();
  // A negative source height keeps the picture upright.
  if (FAILED(picture->Render(dc.Get(), 0, 0, width, height, 0, himetricHeight, himetricWidth,
                             -himetricHeight, nullptr))) {
    return core::CScopedBitmap();
  }
  ::GdiFlush();
  return bitmap;
}

// Drawing leaves the alpha bytes as the system likes, so alpha is set from
// two renders: a pixel that came out the same on white and on black is the
// picture's (opaque), any other is transparent (alpha 0, colour 0).
bool AlphaFromTwoRenders(HBITMAP onWhite, HBITMAP onBlack) {
  BitmapPixels white, black;
  if (!ReadBitmapPixels(onWhite, white) || !ReadBitmapPixels(onBlack, black)) return false;
  for (size_t i = 0; i < white.bytes.size(); i += kBytesPerPixel) {
    // Example: a red picture pixel renders as B, G, R 0, 0, 255 on both backgrounds and gets alpha
    // 255. A background pixel is 255, 255, 255 on white and 0, 0, 0 on black, so it becomes 0, 0,
    // 0 with alpha 0. Both renders have the same size, so the indexes line up.
    const bool opaque = std::memcmp(&white.bytes[i], &black.bytes[i], 3) == 0;
    if (!opaque) std::memset(&white.bytes[i], 0, 3);
    white.bytes[i + 3] = opaque ? 255 : 0;
  }
  return WriteBitmapPixels(onWhite, white);
}

// Opaque pictures: every pixel gets alpha 255.
bool MakeOpaque(HBITMAP bitmap) {
  BitmapPixels pixels;
  if (!ReadBitmapPixels(bitmap, pixels)) return false;
  // Only the fourth byte of each pixel changes; with alpha 255 the colours already count as
  // premultiplied.
  for (size_t i = 0; i < pixels.bytes.size(); i += kBytesPerPixel) pixels.bytes[i + 3] = 255;
  return WriteBitmapPixels(bitmap, pixels);
}

core::CScopedBitmap PictureToBitmap(IPicture* picture, bool premultiplyPicture) {
  OLE_XSIZE_HIMETRIC himetricWidth = 0;
  OLE_YSIZE_HIMETRIC himetricHeight = 0;
  DWORD attributes = 0;
  if (FAILED(picture->get_Width(&himetricWidth)) || FAILED(picture->get_Height(&himetricHeight)) ||
      FAILED(picture->get_Attributes(&attributes))) {
    return core::CScopedBitmap();
  }
  core::CScopedWindowDC screen(nullptr);
  // HIMETRIC sizes become device pixels at the display's dots per inch. Example: 5080 HIMETRIC
  // (two inches) at 96 per inch gives MulDiv(5080, 96, 2540) = 192 pixels. A picture that rounds
  // to 0 pixels makes RenderPicture fail, so the result is empty.
  const int width = ::MulDiv(himetricWidth, ::GetDeviceCaps(screen.Get(), LOGPIXELSX), kHimetricPerInch);
  const int height = ::MulDiv(himetricHeight, ::GetDeviceCaps(screen.Get(), LOGPIXELSY), kHimetricPerInch);
  core::CScopedBitmap bitmap =
      RenderPicture(picture, width, height, 0xFF, himetricWidth, himetricHeight);
  if (!bitmap) return bitmap;
  // Only pictures flagged PICTURE_TRANSPARENT pay for the second render on black.
  const bool transparent = (attributes & PICTURE_TRANSPARENT) != 0;
  bool alphaSet = false;
  if (transparent) {
    core::CScopedBitmap onBlack = RenderPicture(picture, width, height, 0, himetricWidth, himetricHeight);
    alphaSet = onBlack && AlphaFromTwoRenders(bitmap.Get(), onBlack.Get());
  } else {
    alphaSet = MakeOpaque(bitmap.Get());
  }
  if (!alphaSet) return core::CScopedBitmap();
  // Premultiplying is skipped for opaque pictures, whose alpha is 255 everywhere.
  if (transparent && premultiplyPicture && !PremultiplyAlpha(bitmap.Get())) return core::CScopedBitmap();
  return bitmap;
}

}  // namespace

core::CScopedBitmap DecodePicture(const uint8_t* data, size_t size, bool premultiplyPicture) {
  // OleLoadPicture takes the size as a LONG, so larger inputs are refused before the cast below,
  // and so is empty input.
  if (!data || size == 0 || size > MAXLONG) return core::CScopedBitmap();
  core::CScopedComReference<IStream> stream = StreamOverCopy(data, size);
  if (!stream) return core::CScopedBitmap();
  IPicture* loaded = nullptr;
  if (FAILED(::OleLoadPicture(stream.Get(), static_cast<LONG>(size), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(&loaded)))) {
    return core::CScopedBitmap();
  }
  // The scoped reference takes over the loaded picture's reference and releases it after the
  // conversion.
  core::CScopedComReference<IPicture> picture(loaded);
  return PictureToBitmap(picture.Get(), premultiplyPicture);
}

core::CScopedBitmap DecodeImage(const uint8_t* data, size_t size, bool premultiplyPicture) {
  {
    // The PngImage lives only in this block, so its decoded pixels are freed before the fallback
    // runs. A PNG that decodes but cannot become a bitmap also falls through to the picture
    // loader.
    PngImage png;
    if (png.Decode(data, size)) {
      core::CScopedBitmap bitmap = BitmapFromPng(png);
      if (bitmap) return bitmap;
    }
  }
  return DecodePicture(data, size, premultiplyPicture);
}

}  // namespace skin
