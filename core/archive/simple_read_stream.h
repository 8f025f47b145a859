// Seekable read-only byte streams that the archive readers take.
#pragma once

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
  virtual bool Seek(int32_t offset, int origin) = 0;
  // Fills buffer with up to length bytes (zeros past the end); false when
  // nothing at all can be read.
  virtual bool Read(void* buffer, int32_t length) = 0;
  virtual int32_t Tell() = 0;
  // Releases the data; the object may still be deleted afterwards.
  virtual bool Close() = 0;
};

// A stream over a private copy of the bytes given at construction.
class CSimpleMemReadStream : public ISimpleReadStream {
 public:
  CSimpleMemReadStream(const void* bytes, int32_t length);
  ~CSimpleMemReadStream() override;
  CSimpleMemReadStream(const CSimpleMemReadStream&) = delete;
  CSimpleMemReadStream& operator=(const CSimpleMemReadStream&) = delete;

  bool Seek(int32_t offset, int origin) override;
  bool Read(void* buffer, int32_t length) override;
  int32_t Tell() override { return position_; }
  bool Close() override;

  int32_t Size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  int32_t position_ = 0;
  int32_t size_ = 0;
};

}  // namespace core
