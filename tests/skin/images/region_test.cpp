/*
 * Checks skin::RegionFromAlpha, which builds a GDI region from the pixels whose alpha is at or
 * above a threshold and unites it with any region already held in the slot. Expected shapes are
 * built by OR-ing rectangles and compared with EqualRgn. A 4 x 3 picture with alpha 0, 128 and 255
 * shows the threshold boundaries. Further tests cover a picture with no qualifying pixel, refused
 * bitmaps and a checkerboard with thousands of one-pixel runs.
 */
#include "skin/images/region.h"

#include <gtest/gtest.h>

#include "skin/images/image_test_support.h"

namespace {

using test::Argb;

// A 4 x 3 picture: alpha 0 in the corners, 128 on the edges, 255 inside.
core::CScopedBitmap RoundedPicture() {
  // c, e and o are the corner, edge and inside pixels; only alpha differs for e and o.
  const uint32_t c = Argb(0, 0, 0, 0), e = Argb(128, 9, 9, 9), o = Argb(255, 9, 9, 9);
  return test::BitmapOf(4, 3, {c, e, e, c,
                               e, o, o, e,
                               c, e, o, c});
}

// Starts from an empty region and ORs in each RECT; right and bottom are exclusive, so {1, 0, 3,
// 1} covers pixels x = 1..2 of row 0.
core::CScopedRegion RegionOfRects(std::initializer_list<RECT> rects) {
  core::CScopedRegion total(::CreateRectRgn(0, 0, 0, 0));
  for (const RECT& r : rects) {
    core::CScopedRegion part(::CreateRectRgn(r.left, r.top, r.right, r.bottom));
    ::CombineRgn(total.Get(), total.Get(), part.Get(), RGN_OR);
  }
  return total;
}

// A null handle on either side counts as a mismatch, so a slot left empty fails the comparison.
bool SameRegion(HRGN a, HRGN b) { return a && b && ::EqualRgn(a, b); }

TEST(RegionFromAlpha, ThresholdZeroGivesTheWholeRectangle) {
  core::CScopedBitmap picture = RoundedPicture();
  core::CScopedRegion slot;
  ASSERT_TRUE(skin::RegionFromAlpha(picture.Get(), 0, slot));
  EXPECT_TRUE(SameRegion(slot.Get(), RegionOfRects({{0, 0, 4, 3}}).Get()));
}

TEST(RegionFromAlpha, ThresholdKeepsPixelsAtOrAboveIt) {
  struct Case {
    uint8_t threshold;
    core::CScopedRegion expected;
  };
  // Traced on RoundedPicture: 128 keeps edges and inside, giving row 0 x 1..2, all of row 1, and
  // row 2 x 1..2; 255 keeps only the inside, giving row 1 x 1..2 and row 2 x 2; 129 matches 255
  // and 1 matches 128.
  Case cases[] = {
      {255, RegionOfRects({{1, 1, 3, 2}, {2, 2, 3, 3}})},
      {128, RegionOfRects({{1, 0, 3, 1}, {0, 1, 4, 2}, {1, 2, 3, 3}})},
      {129, RegionOfRects({{1, 1, 3, 2}, {2, 2, 3, 3}})},
      {1, RegionOfRects({{1, 0, 3, 1}, {0, 1, 4, 2}, {1, 2, 3, 3}})},
  };
  core::CScopedBitmap picture = RoundedPicture();
  for (const Case& c : cases) {
    core::CScopedRegion slot;
    ASSERT_TRUE(skin::RegionFromAlpha(picture.Get(), c.threshold, slot));
    EXPECT_TRUE(SameRegion(slot.Get(), c.expected.Get())) << int(c.threshold);
  }
}

TEST(RegionFromAlpha, RegionAlreadyInTheSlotIsUnitedWith) {
  core::CScopedBitmap picture = RoundedPicture();
  // Lies outside the picture, so the union keeps it as a separate piece.
  core::CScopedRegion slot(::CreateRectRgn(10, 10, 12, 12));
  ASSERT_TRUE(skin::RegionFromAlpha(picture.Get(), 255, slot));
  EXPECT_TRUE(SameRegion(slot.Get(), RegionOfRects({{1, 1, 3, 2}, {2, 2, 3, 3}, {10, 10, 12, 12}}).Get()));
}

TEST(RegionFromAlpha, NoOpaquePixelLeavesTheSlotAndSucceeds) {
  // 254 is one below the threshold, so no pixel qualifies.
  core::CScopedBitmap clear = test::BitmapOf(2, 1, {Argb(254, 0, 0, 0), Argb(0, 0, 0, 0)});
  core::CScopedRegion empty;
  EXPECT_TRUE(skin::RegionFromAlpha(clear.Get(), 255, empty));
  EXPECT_FALSE(empty);
  core::CScopedRegion held(::CreateRectRgn(0, 0, 1, 1));
  const HRGN before = held.Get();
  EXPECT_TRUE(skin::RegionFromAlpha(clear.Get(), 255, held));
  // The held handle itself is unchanged; it is not swapped for a new one.
  EXPECT_EQ(held.Get(), before);
}

TEST(RegionFromAlpha, OtherBitmapsAreRefused) {
  core::CScopedBitmap deviceBitmap(::CreateBitmap(2, 2, 1, 24, nullptr));
  core::CScopedRegion slot;
  EXPECT_FALSE(skin::RegionFromAlpha(deviceBitmap.Get(), 0, slot));
  EXPECT_FALSE(skin::RegionFromAlpha(nullptr, 0, slot));
  // Neither refusal puts anything into the slot.
  EXPECT_FALSE(slot);
}

// Thousands of runs (every other pixel of a 120 x 120 picture) still make
// exactly the picture's shape.
TEST(RegionFromAlpha, ManyRunsMakeTheExactShape) {
  // Odd (x + y) is opaque, so each row has 60 one-pixel runs, 7200 in all.
  const int side = 120;
  std::vector<uint32_t> pixels;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) pixels.push_back((x + y) % 2 ? Argb(255, 1, 1, 1) : 0);
  }
  core::CScopedBitmap picture = test::BitmapOf(side, side, pixels);
  core::CScopedRegion slot;
  ASSERT_TRUE(skin::RegionFromAlpha(picture.Get(), 255, slot));
  int wrong = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Every pixel's membership is checked against the pattern, and mismatches are counted.
      if ((::PtInRegion(slot.Get(), x, y) != FALSE) != ((x + y) % 2 == 1)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
