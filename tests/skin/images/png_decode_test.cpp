/*
 * Checks that PNG bytes from test::WritePng decode to the expected pixels by two routes:
 * skin::DecodeImage gives a premultiplied 0xAARRGGBB bitmap, and skin::PngImage keeps straight
 * alpha as B, G, R, A bytes. One table of layouts covers palette with tRNS, grey at 2, 8 and 16
 * bits, grey with alpha, RGB and RGBA, each traced through DecodeImage. Other tests require
 * interlaced and plain encodings to decode alike, and require truncated, foreign, empty and
 * oversized inputs to be refused with nothing left loaded. A second group builds BMP and GIF bytes
 * by hand and expects opaque pixels, or alpha zero for the GIF's transparent colour.
 */
#include "skin/images/png_decode.h"

#include <gtest/gtest.h>

#include "skin/images/decode_image.h"
#include "skin/images/image_test_support.h"
#include "support/png_writer.h"

namespace {

using test::Argb;

// One table row; name goes to SCOPED_TRACE so a failing row names itself inside the shared loop.
struct LayoutCase {
  const char* name;
  test::PngLayoutSpec layout;
  // The decoded skin bitmap (premultiplied), 0xAARRGGBB, rows from the top.
  std::vector<uint32_t> expected;
};

// colourType and bitDepth take PNG header values (0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6
// RGBA); rows holds the packed sample bytes, row after row, so sub-byte depths pack several pixels
// per byte.
test::PngLayoutSpec Layout(int width, int height, int colourType, int bitDepth,
                           std::vector<uint8_t> rows) {
  test::PngLayoutSpec layout;
  layout.width = width;
  layout.height = height;
  layout.colourType = colourType;
  layout.bitDepth = bitDepth;
  layout.rows = std::move(rows);
  return layout;
}

test::PngLayoutSpec PaletteWithTransparency() {
  // Entry 0 is a fully transparent red, entry 1 half-transparent blue,
  // entry 2 (no tRNS entry) opaque green.
  test::PngLayoutSpec layout = Layout(3, 1, 3, 8, {0, 1, 2});
  // Three RGB triples; paletteAlpha lists only two entries, and under the PNG tRNS rule the third
  // entry is then opaque.
  layout.palette = {255, 0, 0, 0, 0, 255, 0, 255, 0};
  layout.paletteAlpha = {0, 128};
  return layout;
}

std::vector<LayoutCase> LayoutCases() {
  // Worked values: half-transparent blue premultiplies to 255*128/255 = 128, giving Argb(128, 0,
  // 0, 128); Grey2's byte 0x1B splits into the 2-bit samples 0, 1, 2, 3; Rgba16 keeps the high
  // bytes 0x12, 0xAB, 0xFF and alpha 0xFF; Grey16 0x807F becomes 0x80; a zero alpha premultiplies
  // every channel to 0.
  return {
      {"PaletteWithTransparency", PaletteWithTransparency(),
       {Argb(0, 0, 0, 0), Argb(128, 0, 0, 128), Argb(255, 0, 255, 0)}},
      {"Grey8", Layout(2, 1, 0, 8, {0x00, 0x7F}), {Argb(255, 0, 0, 0), Argb(255, 0x7F, 0x7F, 0x7F)}},
      // 2-bit grey expands to 8 bits: 0, 1, 2, 3 become 0x00, 0x55, 0xAA, 0xFF.
      {"Grey2", Layout(4, 1, 0, 2, {0x1B}),
       {Argb(255, 0, 0, 0), Argb(255, 0x55, 0x55, 0x55), Argb(255, 0xAA, 0xAA, 0xAA),
        Argb(255, 0xFF, 0xFF, 0xFF)}},
      {"GreyAlpha", Layout(2, 1, 4, 8, {200, 255, 200, 0}), {Argb(255, 200, 200, 200), Argb(0, 0, 0, 0)}},
      {"Rgb", Layout(1, 2, 2, 8, {10, 20, 30, 255, 128, 0}),
       {Argb(255, 10, 20, 30), Argb(255, 255, 128, 0)}},
      {"RgbaHalfRed", Layout(2, 1, 6, 8, {255, 0, 0, 128, 1, 2, 3, 255}),
       {Argb(128, 128, 0, 0), Argb(255, 1, 2, 3)}},
      // 16-bit samples keep their high byte.
      {"Rgba16", Layout(1, 1, 6, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00, 0xFF, 0xFF}),
       {Argb(255, 0x12, 0xAB, 0xFF)}},
      {"Grey16", Layout(1, 1, 0, 16, {0x80, 0x7F}), {Argb(255, 0x80, 0x80, 0x80)}},
  };
}

TEST(PngDecode, EveryLayoutDecodesToPremultipliedPixels) {
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    const std::string png = test::WritePng(c.layout);
    // An empty result would mean the writer refused the layout, so the decoder would never be
    // exercised.
    ASSERT_FALSE(png.empty());
    core::CScopedBitmap bitmap = skin::DecodeImage(reinterpret_cast<const uint8_t*>(png.data()),
                                                   png.size(), false);
    ASSERT_TRUE(bitmap);
    // SizeOf yields (width, height), compared with the layout's declared size.
    EXPECT_EQ(test::SizeOf(bitmap.Get()), std::make_pair(c.layout.width, c.layout.height));
    EXPECT_EQ(test::PixelsOf(bitmap.Get()), c.expected);
  }
}

// RgbaBytes takes 0xRRGGBBAA, so this pixel is red at alpha 0x80; Pixels must show red still at
// 255 (straight alpha), stored as B, G, R, A.
TEST(PngDecode, DecoderKeepsStraightAlphaInBlueGreenRedAlphaOrder) {
  const std::string png = test::RgbaPng(1, 1, test::RgbaBytes({0xFF000080}));
  skin::PngImage image;
  ASSERT_TRUE(image.Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  EXPECT_TRUE(image.Loaded());
  EXPECT_EQ(image.Pixels(), (std::vector<uint8_t>{0, 0, 255, 128}));
}

// Distinct values everywhere, so a wrong de-interlacing shows.
std::vector<uint8_t> Gradient(int width, int height) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 20),
                               static_cast<uint8_t>(x + y), 255});
    }
  }
  return rgba;
}

TEST(PngDecode, InterlacedImageEqualsThePlainOne) {
  // 11 x 9 is no multiple of 8, so the seven Adam7 passes come out uneven and partial blocks get
  // exercised.
  test::PngLayoutSpec layout = Layout(11, 9, 6, 8, Gradient(11, 9));
  const std::string plain = test::WritePng(layout);
  layout.interlaced = true;
  const std::string interlaced = test::WritePng(layout);
  // Proves the interlaced flag really changed the encoding; otherwise the comparison below would
  // be trivially true.
  ASSERT_NE(plain, interlaced);
  skin::PngImage a, b;
  ASSERT_TRUE(a.Decode(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()));
  ASSERT_TRUE(b.Decode(reinterpret_cast<const uint8_t*>(interlaced.data()), interlaced.size()));
  EXPECT_EQ(a.Pixels(), b.Pixels());
}

TEST(PngDecode, OpaqueImageIsUnchangedByPremultiplication) {
  const std::vector<uint8_t> rgba = Gradient(5, 4);
  const std::string png = test::RgbaPng(5, 4, rgba);
  core::CScopedBitmap bitmap =
      skin::DecodeImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), false);
  ASSERT_TRUE(bitmap);
  std::vector<uint32_t> expected;
  // Each RGBA quadruple read as R, G, B with alpha 255: premultiplying by 255 must leave the
  // colours as they were.
  for (size_t i = 0; i < rgba.size(); i += 4) expected.push_back(Argb(255, rgba[i], rgba[i + 1], rgba[i + 2]));
  EXPECT_EQ(test::PixelsOf(bitmap.Get()), expected);
}

TEST(PngDecode, RefusedInputsLeaveNoImage) {
  const std::string good = test::RgbaPng(4, 4, Gradient(4, 4));
  // The IEND chunk takes 12 bytes (length, type, CRC), so cutting 20 also removes 8 bytes of the
  // chunk before it.
  const std::string truncatedInData = good.substr(0, good.size() - 20);
  const std::string withoutEnd = good.substr(0, good.size() - 12);  // no IEND chunk
  const std::string notPng = "GIF? no: plain text that is no picture at all";
  // Eight bytes is exactly the PNG signature, with no chunks behind it.
  const std::string signatureOnly = good.substr(0, 8);
  for (const std::string& bytes : {truncatedInData, withoutEnd, notPng, signatureOnly, std::string()}) {
    skin::PngImage image;
    EXPECT_FALSE(image.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_FALSE(image.Loaded());
    EXPECT_TRUE(image.Pixels().empty());
    // The bitmap route must refuse the same bytes and return an empty bitmap.
    EXPECT_FALSE(skin::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false));
  }
}

TEST(PngDecode, DamagedHeaderCannotAskForAHugeImage) {
  // 16385 x 1: one past the accepted side.
  test::PngLayoutSpec layout = Layout(16385, 1, 0, 8, {});
  const std::string png = test::WritePng(layout);
  ASSERT_FALSE(png.empty());
  skin::PngImage image;
  EXPECT_FALSE(image.Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
}

}  // namespace

namespace {

// Writes the low `bytes` bytes, lowest first; for example 62 with 4 bytes gives 3E 00 00 00.
void AppendLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A 24-bit BMP file of one row: red, then blue (bottom-up, rows padded).
std::string TwoPixelBmp() {
  std::string bmp = "BM";
  // File size: 14-byte file header, 40-byte info header and one 8-byte pixel row; the next fields
  // are reserved zero and the pixel offset 54.
  AppendLittleEndian(bmp, 14 + 40 + 8, 4);
  AppendLittleEndian(bmp, 0, 4);
  AppendLittleEndian(bmp, 14 + 40, 4);
  // Info header size 40, width 2, height 1; a positive height means the rows are stored bottom-up.
  for (uint32_t field : {40u, 2u, 1u}) AppendLittleEndian(bmp, field, 4);
  AppendLittleEndian(bmp, 1, 2);   // planes
  AppendLittleEndian(bmp, 24, 2);  // bits per pixel
  // Compression (none), image size, two resolutions, colours used, colours important: all zero.
  for (int i = 0; i < 6; ++i) AppendLittleEndian(bmp, 0, 4);
  bmp += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // B, G, R per pixel, padding
  return bmp;
}

TEST(PictureDecode, OtherPicturesTakeTheSystemLoaderAndComeOutOpaque) {
  const std::string bmp = TwoPixelBmp();
  core::CScopedBitmap bitmap =
      skin::DecodeImage(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), false);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(test::SizeOf(bitmap.Get()), std::make_pair(2, 1));
  // The pixel bytes 00 00 FF and FF 00 00 in B, G, R order come out as opaque red, then opaque
  // blue.
  EXPECT_EQ(test::PixelsOf(bitmap.Get()), (std::vector<uint32_t>{Argb(255, 255, 0, 0), Argb(255, 0, 0, 255)}));
}

// A 2 x 1 GIF: red, then a pixel of the transparent colour.
std::string GifWithTransparency() {
  const unsigned char gif[] = {
      'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,  // screen, 2-entry palette
      0xFF, 0, 0, 0, 0, 0xFF,                                // red, blue
      0x21, 0xF9, 4, 1, 0, 0, 1, 0,                          // entry 1 is transparent
      0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,                       // the image
      2, 2, 0x44, 0x0A, 0,                                   // codes: clear, 0, 1, end
      0x3B};
  return std::string(reinterpret_cast<const char*>(gif), sizeof(gif));
}

TEST(PictureDecode, TransparentPartsOfAPictureGetAlphaZero) {
  const std::string gif = GifWithTransparency();
  core::CScopedBitmap bitmap =
      skin::DecodeImage(reinterpret_cast<const uint8_t*>(gif.data()), gif.size(), false);
  ASSERT_TRUE(bitmap);
  // The transparent pixel must be exactly 0: alpha 0 with premultiplied colour 0, not blue at
  // alpha 0.
  EXPECT_EQ(test::PixelsOf(bitmap.Get()), (std::vector<uint32_t>{Argb(255, 255, 0, 0), 0}));
}

}  // namespace
