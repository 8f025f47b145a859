// Seekable read-only byte streams that the archive readers take. Offsets and
// sizes are 64-bit so that a pack of up to 4 GiB is addressed the same way in
// the 32-bit and the 64-bit build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

// Origins of ISimpleReadStream::Seek.
enum SeekOrigin : int {
  kSeekCurrent = 0,
  kSeekEnd = 1,
  kSeekBegin = 2,
};

class ISimpleReadStream {
 public:
  virtual ~ISimpleReadStream() = default;
  // Moves to offset from origin (kSeekEnd, kSeekBegin, anything else: the
  // current position); false, position unchanged, outside 0..size.
  virtual bool Seek(int64_t offset, int origin) = 0;
  // Fills buffer with up to length bytes (zeros past the end); false when
  // nothing at all can be read.
  virtual bool Read(void* buffer, int32_t length) = 0;
  virtual int64_t Tell() = 0;
  // Releases the data; the object may still be deleted afterwards.
  virtual bool Close() = 0;
};

// The target of a seek by offset from origin within 0..size; false when it
// falls outside (or the sum overflows).
bool SeekTarget(int64_t position, int64_t size, int64_t offset, int origin, int64_t* target);

// A stream over a private copy of the bytes given at construction.
class CSimpleMemReadStream : public ISimpleReadStream {
 public:
  // Copies length bytes; an empty stream when the copy cannot be made.
  CSimpleMemReadStream(const void* bytes, size_t length);
  ~CSimpleMemReadStream() override;
  CSimpleMemReadStream(const CSimpleMemReadStream&) = delete;
  CSimpleMemReadStream& operator=(const CSimpleMemReadStream&) = delete;

  bool Seek(int64_t offset, int origin) override;
  bool Read(void* buffer, int32_t length) override;
  int64_t Tell() override { return position_; }
  bool Close() override;

  int64_t Size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  int64_t position_ = 0;
  int64_t size_ = 0;
};

}  // namespace core
