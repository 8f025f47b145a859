/*
 * Tests DrawAlpha by blending small bitmaps onto a 4 x 1 white DIB selected into a memory DC, then
 * reading the pixels back. DrawTarget declares the bitmap, DC and selection in that order, so on
 * destruction the selection is undone first, then the DC goes, then the bitmap.
 */
#include "skin/images/draw_alpha.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "skin/images/image_test_support.h"

namespace {

using test::Argb;

// A 4 x 1 white target selected into a memory DC.
class DrawTarget {
 public:
  DrawTarget()
      : bitmap_(test::BitmapOf(4, 1, std::vector<uint32_t>(4, Argb(255, 255, 255, 255)))),
        dc_(::CreateCompatibleDC(nullptr)),
        selection_(dc_.Get(), bitmap_.Get()) {}
  HDC Dc() const { return dc_.Get(); }
  std::vector<uint32_t> Pixels() {
    ::GdiFlush();
    return test::PixelsOf(bitmap_.Get());
  }

 private:
  core::CScopedBitmap bitmap_;
  core::CScopedCreatedDC dc_;
  core::CScopedSelectObject selection_;
};

// Colour channels within one step of the expected value (rounding differs).
void ExpectNear(uint32_t actual, uint32_t expected) {
  // Only the three colour bytes are compared (shifts 0, 8 and 16); the alpha byte is ignored.
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    EXPECT_LE(std::abs(a - e), 1) << std::hex << actual << " vs " << expected;
  }
}

TEST(DrawAlpha, PremultipliedPixelIsBlendedOverTheDestinationRectangle) {
  DrawTarget target;
  core::CScopedBitmap halfRed = test::BitmapOf(1, 1, {Argb(128, 128, 0, 0)});
  // The 1 x 1 source is stretched over x 1..2. Premultiplied red at alpha 128 over white gives red
  // 128 + 127 = 255 and green 0 + 127 = 127. Pixels 0 and 3 lie outside the rectangle and stay
  // white.
  ASSERT_TRUE(skin::DrawAlpha(target.Dc(), halfRed.Get(), RECT{1, 0, 3, 1}, 255));
  const std::vector<uint32_t> pixels = target.Pixels();
  ExpectNear(pixels[0], Argb(255, 255, 255, 255));
  ExpectNear(pixels[1], Argb(0, 255, 127, 127));
  ExpectNear(pixels[2], Argb(0, 255, 127, 127));
  ExpectNear(pixels[3], Argb(255, 255, 255, 255));
}

TEST(DrawAlpha, ConstantAlphaFadesTheWholeBitmap) {
  DrawTarget target;
  core::CScopedBitmap black = test::BitmapOf(1, 1, {Argb(255, 0, 0, 0)});
  // Black at constant alpha 128 leaves about 127 of the white. Constant alpha 0 leaves the white
  // untouched.
  ASSERT_TRUE(skin::DrawAlpha(target.Dc(), black.Get(), RECT{0, 0, 2, 1}, 128));
  ASSERT_TRUE(skin::DrawAlpha(target.Dc(), black.Get(), RECT{2, 0, 3, 1}, 0));
  const std::vector<uint32_t> pixels = target.Pixels();
  ExpectNear(pixels[0], Argb(0, 127, 127, 127));
  ExpectNear(pixels[1], Argb(0, 127, 127, 127));
  ExpectNear(pixels[2], Argb(0, 255, 255, 255));
}

TEST(DrawAlpha, NoBitmapDrawsNothing) {
  DrawTarget target;
  // A null bitmap returns false and leaves the target white.
  EXPECT_FALSE(skin::DrawAlpha(target.Dc(), nullptr, RECT{0, 0, 4, 1}, 255));
  ExpectNear(target.Pixels()[0], Argb(255, 255, 255, 255));
}

}  // namespace
