// PNG files written by the tests themselves, in every layout the picture
// decoder meets: palette with transparency, grey of any depth, grey with
// alpha, RGB, RGBA, 16-bit channels, interlaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct PngLayoutSpec {
  int width = 1;
  int height = 1;
  int colourType = 6;  // PNG's numbers: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  // The image data as PNG stores it: rows one after the other, each
  // packed the PNG way (big-endian 16-bit samples, low-bit samples packed).
  std::vector<uint8_t> rows;
  // Palette images: R, G, B per entry, and the alpha of the first entries.
  std::vector<uint8_t> palette;
  std::vector<uint8_t> paletteAlpha;
};

// The PNG file of the layout; empty when libpng refused it.
std::string WritePng(const PngLayoutSpec& layout);

// An 8-bit RGBA PNG of width x height from R, G, B, A bytes, rows from the top.
std::string RgbaPng(int width, int height, const std::vector<uint8_t>& rgba);

// One R, G, B, A pixel per value (0xRRGGBBAA), rows from the top.
std::vector<uint8_t> RgbaBytes(const std::vector<uint32_t>& pixels);

}  // namespace test
