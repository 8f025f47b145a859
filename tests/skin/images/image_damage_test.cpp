// Seeded damage: thousands of truncated and byte-flipped PNGs of every
// layout. Nothing may crash, and a picture is either decoded whole or not
// at all.
#include <gtest/gtest.h>

#include "core/crc32.h"
#include "skin/images/decode_image.h"
#include "skin/images/image_test_support.h"
#include "skin/images/png_decode.h"
#include "skin/images/skin_bitmap.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "support/mutate.h"
#include "support/png_writer.h"

namespace {

const uint64_t kSeed = 0x5EED16A7;
const int kCopiesPerLayout = test::CampaignCount(1000, 2000);
// The system loader behind the PNG path is slower; it sees every fourth copy.
const int kDecodeImageEvery = 4;

std::vector<uint8_t> Pattern(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + i / 7);
  return bytes;
}

test::PngLayoutSpec Layout(int width, int height, int colourType, int bitDepth, bool interlaced) {
  test::PngLayoutSpec layout;
  layout.width = width;
  layout.height = height;
  layout.colourType = colourType;
  layout.bitDepth = bitDepth;
  layout.interlaced = interlaced;
  layout.rows = Pattern(static_cast<size_t>(width) * height * 8);
  if (colourType == 3) {
    layout.palette = Pattern(3 * 16);
    layout.paletteAlpha = {0, 64, 128, 255};
  }
  return layout;
}

std::vector<std::string> Originals() {
  std::vector<std::string> pngs;
  for (const test::PngLayoutSpec& layout :
       {Layout(13, 7, 3, 4, false), Layout(9, 9, 0, 8, true), Layout(12, 5, 4, 8, false),
        Layout(16, 16, 6, 8, true), Layout(7, 6, 6, 16, false), Layout(5, 5, 2, 16, true)}) {
    pngs.push_back(test::WritePng(layout));
  }
  return pngs;
}

uint32_t ReadBigEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Writes the right CRC into every whole chunk, so the damage gets past the
// checksums into the header, palette and compressed-data checks.
void FixChunkCrcs(std::string& png) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t length = ReadBigEndian(png, at);
    if (length > png.size() - at - 12) break;
    const uint32_t crc = Crc32(png.data() + at + 4, length + 4);
    for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

// A decode either holds the whole image or nothing.
void ExpectWholeOrNothing(const skin::PngImage& image, bool decoded) {
  EXPECT_EQ(image.Loaded(), decoded);
  if (decoded) {
    EXPECT_GT(image.Width(), 0);
    EXPECT_GT(image.Height(), 0);
    EXPECT_EQ(image.Pixels().size(), static_cast<size_t>(image.Width()) * image.Height() * 4);
  } else {
    EXPECT_TRUE(image.Pixels().empty());
  }
}

void ExpectBitmapMatches(const std::string& bytes, const skin::PngImage& png) {
  core::CScopedBitmap bitmap =
      skin::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false);
  if (png.Loaded()) {
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(test::SizeOf(bitmap.Get()), std::make_pair(png.Width(), png.Height()));
  } else if (bitmap) {
    // The system loader understood it: still a whole 32-bit picture.
    skin::BitmapPixels pixels;
    EXPECT_TRUE(skin::ReadBitmapPixels(bitmap.Get(), pixels));
  }
}

TEST(ImageDamage, DamagedPngsDecodeWholeOrNotAtAll) {
  test::XorShift random(kSeed);
  int decoded = 0, refused = 0;
  for (const std::string& original : Originals()) {
    ASSERT_FALSE(original.empty());
    for (int copy = 0; copy < kCopiesPerLayout; ++copy) {
      std::string damaged = test::Mutate(original, random);
      if (copy % 2) FixChunkCrcs(damaged);
      skin::PngImage image;
      const bool ok = image.Decode(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size());
      ExpectWholeOrNothing(image, ok);
      (ok ? decoded : refused)++;
      if (copy % kDecodeImageEvery == 0) ExpectBitmapMatches(damaged, image);
      if (::testing::Test::HasFailure()) FAIL() << "copy " << copy;
    }
  }
  test::ReportDamage("png", decoded + refused, refused);
  // Both outcomes occur: the damage reaches the decoder's checks.
  EXPECT_GT(refused, 0);
  EXPECT_GT(decoded, 0);
}

}  // namespace
