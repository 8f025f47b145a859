/*
 * Decodes PNG bytes held in memory with libpng, feeding it through PngImage::ReadSource and
 * turning its 8-bit rows into B, G, R, A pixels. Decode checks the signature, lets PngReader own
 * libpng's structures, reads and checks the header layout, sizes the row buffers, reads every row
 * and converts it. libpng's errors longjmp back into ReadLayout or ReadRows, which then return
 * false. The image's members change only after every step has succeeded.
 */
#include "skin/images/png_decode.h"

#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>

namespace skin {
namespace {

const size_t kSignatureSize = 8;
// The biggest image accepted: 64 million pixels (256 MB decoded).
const uint64_t kMaxPixels = 64ull * 1024 * 1024;

// The layout libpng reports after its transforms.
struct PngLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  int colourType = 0;
  size_t rowBytes = 0;
  int channels = 0;
};

// Errors end the decode through the jump buffer; nothing is printed.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// A short source raises png_error, which reaches OnPngError and jumps out to the setjmp of
// whichever of ReadLayout or ReadRows is running.
void OnPngRead(png_structp png, png_bytep out, size_t count) {
  auto* image = static_cast<PngImage*>(png_get_io_ptr(png));
  if (!image->ReadSource(out, count)) png_error(png, "read past the end of the data");
}

// Owns libpng's read and info structures.
class PngReader {
 public:
  explicit PngReader(PngImage* image) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png_) info_ = png_create_info_struct(png_);
    if (info_) {
      png_set_read_fn(png_, image, OnPngRead);
      // HasPngSignature has already checked the first 8 bytes and reading starts after them, so
      // libpng is told to skip the signature.
      png_set_sig_bytes(png_, static_cast<int>(kSignatureSize));
      // libpng refuses headers whose width or height exceeds kMaxPngSide; SupportedLayout then
      // limits the pixel count.
      png_set_user_limits(png_, kMaxPngSide, kMaxPngSide);
    }
  }
  ~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool IsValid() const { return info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Reads the header and sets the transforms. Only plain data lives in this
// frame: libpng's errors jump out of it.
bool ReadLayout(png_structp png, png_infop info, PngLayout* layout) {
  // setjmp returns nonzero when OnPngError jumps back here, so any libpng error ends the call with
  // false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_interlace_handling(png);
  // png_read_update_info must follow the transforms, so that the row size and channel count read
  // below describe the transformed rows.
  png_read_update_info(png, info);
  layout->width = png_get_image_width(png, info);
  layout->height = png_get_image_height(png, info);
  layout->colourType = png_get_color_type(png, info);
  layout->rowBytes = png_get_rowbytes(png, info);
  layout->channels = png_get_channels(png, info);
  // Any bit depth other than 8 after the transforms is refused.
  return png_get_bit_depth(png, info) == 8;
}

// Reads every row into rows and the chunks after the image data.
bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

bool SupportedLayout(const PngLayout& layout) {
  const uint64_t pixels = static_cast<uint64_t>(layout.width) * layout.height;
  // The side limits alone allow 16384 x 16384 pixels, and the count limit is tighter. Example:
  // 16384 x 4096 = 67,108,864 passes, while 16384 x 4097 is refused.
  if (layout.width == 0 || layout.height == 0 || pixels > kMaxPixels) return false;
  // After expansion no palette type remains, so only the four plain colour types pass, each with
  // the channel count it must have.
  switch (layout.colourType) {
    case PNG_COLOR_TYPE_GRAY: return layout.channels == 1;
    case PNG_COLOR_TYPE_RGB: return layout.channels == 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return layout.channels == 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return layout.channels == 4;
    default: return false;
  }
}

// One decoded pixel to B, G, R, A by the colour type.
void ConvertPixel(const uint8_t* in, int colourType, uint8_t* out) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: out[0] = out[1] = out[2] = in[0]; out[3] = 255; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: out[0] = out[1] = out[2] = in[0]; out[3] = in[1]; break;
    // Example: RGB 10, 20, 30 becomes B, G, R, A 30, 20, 10, 255.
    case PNG_COLOR_TYPE_RGB: out[0] = in[2]; out[1] = in[1]; out[2] = in[0]; out[3] = 255; break;
    default: out[0] = in[2]; out[1] = in[1]; out[2] = in[0]; out[3] = in[3]; break;
  }
}

void ConvertRows(const std::vector<uint8_t>& decoded, const PngLayout& layout,
                 std::vector<uint8_t>& pixels) {
  for (uint32_t y = 0; y < layout.height; ++y) {
    // Input rows advance by libpng's row size, and output rows by width x 4 with no padding.
    const uint8_t* in = &decoded[y * layout.rowBytes];
    uint8_t* out = &pixels[static_cast<size_t>(y) * layout.width * 4];
    for (uint32_t x = 0; x < layout.width; ++x) {
      ConvertPixel(in + x * layout.channels, layout.colourType, out + x * 4);
    }
  }
}

}  // namespace

bool HasPngSignature(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[kSignatureSize] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return data && size >= kSignatureSize && std::memcmp(data, kSignature, kSignatureSize) == 0;
}

bool PngImage::ReadSource(uint8_t* out, size_t count) {
  // readPosition_ never passes sourceSize_, so the subtraction cannot wrap. Comparing against the
  // remaining bytes also avoids adding count to the position.
  if (count > sourceSize_ - readPosition_) return false;
  std::memcpy(out, source_ + readPosition_, count);
  readPosition_ += static_cast<uint32_t>(count);
  return true;
}

void PngImage::Reset() {
  loaded_ = false;
  width_ = height_ = 0;
  // Swapping with an empty vector also frees the old pixel storage.
  std::vector<uint8_t>().swap(pixels_);
}

bool PngImage::Decode(const uint8_t* data, size_t size) {
  Reset();
  // Sources over UINT32_MAX are refused because readPosition_ is 32-bit.
  if (!HasPngSignature(data, size) || size > UINT32_MAX) return false;
  source_ = data;
  sourceSize_ = size;
  readPosition_ = kSignatureSize;
  PngReader reader(this);
  PngLayout layout;
  if (!reader.IsValid() || !ReadLayout(reader.png(), reader.info(), &layout) ||
      !SupportedLayout(layout)) {
    return false;
  }
  std::vector<uint8_t> decoded, pixels;
  std::vector<png_bytep> rows;
  // The buffers are sized from the header, so an allocation that fails on a huge image gives false
  // rather than an exception.
  try {
    rows.resize(layout.height);
    decoded.resize(layout.rowBytes * layout.height);
    pixels.resize(static_cast<size_t>(layout.width) * layout.height * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (uint32_t y = 0; y < layout.height; ++y) rows[y] = &decoded[y * layout.rowBytes];
  if (!ReadRows(reader.png(), reader.info(), rows.data())) return false;
  ConvertRows(decoded, layout, pixels);
  // The finished pixels are swapped in only now, so a failed decode leaves Reset's empty state.
  pixels_.swap(pixels);
  width_ = static_cast<int32_t>(layout.width);
  height_ = static_cast<int32_t>(layout.height);
  loaded_ = true;
  return true;
}

}  // namespace skin
