/*
 * Tests alpha premultiplication and mask application on 32-bit skin bitmaps built from Argb pixel
 * lists, and checks that wrong inputs are refused without changing the image.
 */
#include "skin/images/alpha.h"

#include <gtest/gtest.h>

#include "skin/images/image_test_support.h"

namespace {

using test::Argb;

// Red 255 at alpha 128 becomes 128. Alpha 255 keeps the colour, alpha 0 turns the pixel black, and
// alpha 1 still leaves 1 in each channel.
TEST(Premultiply, ColoursAreScaledByAlphaWithEndsKept) {
  core::CScopedBitmap bitmap = test::BitmapOf(
      4, 1, {Argb(128, 255, 0, 0), Argb(255, 255, 7, 1), Argb(0, 255, 255, 255), Argb(1, 255, 128, 2)});
  ASSERT_TRUE(skin::PremultiplyAlpha(bitmap.Get()));
  EXPECT_EQ(test::PixelsOf(bitmap.Get()),
            (std::vector<uint32_t>{Argb(128, 128, 0, 0), Argb(255, 255, 7, 1), Argb(0, 0, 0, 0),
                                   Argb(1, 1, 1, 1)}));
}

TEST(Premultiply, OnlyThirtyTwoBitBitmapsAreAccepted) {
  // A 24-bit device bitmap is refused, and so is null.
  core::CScopedBitmap bitmap(::CreateBitmap(2, 2, 1, 24, nullptr));
  ASSERT_TRUE(bitmap);
  EXPECT_FALSE(skin::PremultiplyAlpha(bitmap.Get()));
  EXPECT_FALSE(skin::PremultiplyAlpha(nullptr));
}

TEST(AlphaMask, MaskBlueBecomesAlphaAndScalesColour) {
  core::CScopedBitmap image = test::BitmapOf(3, 1, {Argb(255, 200, 100, 255), Argb(255, 9, 9, 9), Argb(10, 10, 10, 10)});
  // Only the blue byte counts: red and green of the mask are noise.
  core::CScopedBitmap mask = test::BitmapOf(3, 1, {Argb(0, 1, 2, 128), Argb(255, 255, 255, 0), Argb(0, 0, 0, 255)});
  ASSERT_TRUE(skin::ApplyAlphaMask(image.Get(), mask.Get()));
  // Mask blue 128 becomes alpha 128 and halves 200, 100, 255 to 100, 50, 128. Blue 0 clears the
  // pixel. Blue 255 replaces the image's own alpha of 10 with 255 and keeps the colour.
  EXPECT_EQ(test::PixelsOf(image.Get()),
            (std::vector<uint32_t>{Argb(128, 100, 50, 128), Argb(0, 0, 0, 0), Argb(255, 10, 10, 10)}));
}

TEST(AlphaMask, SizesAndDepthsMustMatch) {
  const std::vector<uint32_t> before = {Argb(255, 1, 2, 3), Argb(255, 4, 5, 6)};
  core::CScopedBitmap image = test::BitmapOf(2, 1, before);
  core::CScopedBitmap wider = test::BitmapOf(3, 1, {0, 0, 0});
  core::CScopedBitmap taller = test::BitmapOf(2, 2, {0, 0, 0, 0});
  core::CScopedBitmap deviceBitmap(::CreateBitmap(2, 1, 1, 24, nullptr));
  for (HBITMAP mask : {wider.Get(), taller.Get(), deviceBitmap.Get(), static_cast<HBITMAP>(nullptr)}) {
    EXPECT_FALSE(skin::ApplyAlphaMask(image.Get(), mask));
  }
  // All four rejected masks leave the image's pixels unchanged.
  EXPECT_EQ(test::PixelsOf(image.Get()), before);
}

}  // namespace
