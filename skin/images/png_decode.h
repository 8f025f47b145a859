// The PNG decoder of the image layer: PNG bytes in memory to straight-alpha
// B, G, R, A pixels, with every failure (bad signature, damaged or short
// data, unsupported layout) refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skin {

// The largest side accepted, so a damaged header cannot ask for gigabytes.
const uint32_t kMaxPngSide = 16384;

// One decode of one PNG; lives only for that decode.
class PngImage {
 public:
  PngImage() = default;
  virtual ~PngImage() = default;
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;

  // Decodes size bytes at data (which must outlive the call). Palette,
  // low-bit grey and tRNS are expanded to 8-bit channels and alpha,
  // interlaced images de-interlaced, 16-bit channels reduced to 8 bits.
  // True when the whole image was read; on false, Loaded() is false and
  // Pixels() is empty: no partial image is ever kept.
  bool Decode(const uint8_t* data, size_t size);

  bool Loaded() const { return loaded_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Width x height x 4 bytes: B, G, R, A with straight (not premultiplied)
  // alpha, rows from the top.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

  // libpng's read callback: copies the next bytes of the source; a request
  // past its end is a read error.
  bool ReadSource(uint8_t* out, size_t count);

 private:
  void Reset();

  bool loaded_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> pixels_;
  const uint8_t* source_ = nullptr;
  size_t sourceSize_ = 0;
  uint32_t readPosition_ = 0;
};

// True when data starts with the 8-byte PNG signature.
bool HasPngSignature(const uint8_t* data, size_t size);

}  // namespace skin
