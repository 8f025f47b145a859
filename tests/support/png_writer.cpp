/*
 * Builds PNG files in memory with libpng. WritePng pads or trims the caller's row bytes to the
 * size the layout needs and gives libpng one pointer per row. A write callback appends libpng's
 * output to a string. WriteAll holds the setjmp frame, so a libpng error while writing the header,
 * palette or image ends there as false, and WritePng then returns an empty string. RgbaPng and
 * RgbaBytes are shorthands for the default 8-bit RGBA layout.
 */
#include "support/png_writer.h"

#include <csetjmp>

#include <png.h>

namespace test {
namespace {

// libpng's write callback: the io pointer is the string handed to png_set_write_fn in WritePng,
// and each piece of encoded output is appended to it in order.
void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}
// Nothing to flush, since the output is an in-memory string.
void Flush(png_structp) {}

// Bytes per row are width times channels times bit depth, rounded up to whole bytes. Width 3 grey
// at depth 2 is 6 bits, so 1 byte; width 2 RGBA at depth 16 is 128 bits, so 16 bytes.
size_t RowBytes(const PngLayoutSpec& layout) {
  // Indexed by PNG colour type: 0 gives 1 channel, 2 gives 3, 3 gives 1, 4 gives 2 and 6 gives 4;
  // indexes 1 and 5 are not PNG types and give 0.
  static const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  const size_t bits = static_cast<size_t>(layout.width) * kChannels[layout.colourType] * layout.bitDepth;
  return (bits + 7) / 8;
}

// Only plain data in this frame: libpng's errors jump out of it.
bool WriteAll(png_structp png, png_infop info, const PngLayoutSpec* layout, png_bytepp rows) {
  // setjmp returns nonzero when libpng jumps back here after an error, and the write then counts
  // as failed.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, layout->width, layout->height, layout->bitDepth, layout->colourType,
               layout->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!layout->palette.empty()) {
    // Three bytes per entry; integer division drops a trailing partial entry.
    png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(layout->palette.data()),
                 static_cast<int>(layout->palette.size() / 3));
  }
  if (!layout->paletteAlpha.empty()) {
    png_set_tRNS(png, info, layout->paletteAlpha.data(), static_cast<int>(layout->paletteAlpha.size()),
                 nullptr);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string WritePng(const PngLayoutSpec& layout) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A working copy: short input is padded with zero bytes and extra bytes are cut, so every row
  // pointer below lies inside the buffer.
  std::vector<uint8_t> data = layout.rows;
  data.resize(RowBytes(layout) * layout.height);
  std::vector<png_bytep> rows(layout.height);
  // Each pointer addresses the start of row y in data, which must outlive the WriteAll call.
  for (int y = 0; y < layout.height; ++y) rows[y] = &data[y * RowBytes(layout)];
  // The write callback is installed only when both libpng structs exist.
  if (info) png_set_write_fn(png, &out, AppendBytes, Flush);
  const bool written = info && WriteAll(png, info, &layout, rows.data());
  // Frees the libpng structs whether the write succeeded or not; info is passed only when it was
  // created.
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // On failure, any partial output is discarded.
  return written ? out : std::string();
}

// Uses the default layout (8-bit RGBA, not interlaced) and sets only its size and bytes.
std::string RgbaPng(int width, int height, const std::vector<uint8_t>& rgba) {
  PngLayoutSpec layout;
  layout.width = width;
  layout.height = height;
  layout.rows = rgba;
  return WritePng(layout);
}

// Each value is split high byte first: 0x11223344 gives 0x11, 0x22, 0x33, 0x44, which are R, G, B
// and A.
std::vector<uint8_t> RgbaBytes(const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> bytes;
  for (uint32_t pixel : pixels) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(pixel >> shift));
  }
  return bytes;
}

}  // namespace test
