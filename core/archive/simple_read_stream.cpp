#include "core/archive/simple_read_stream.h"

#include <cstring>
#include <new>

namespace core {

bool SeekTarget(int64_t position, int64_t size, int64_t offset, int origin, int64_t* target) {
  const int64_t base = origin == kSeekEnd ? size : origin == kSeekBegin ? 0 : position;
  // base is within 0..size, so only an offset outside -size..size can
  // overflow the sum; such an offset is outside the stream anyway.
  if (offset > size || offset < -size) return false;
  const int64_t at = base + offset;
  if (at < 0 || at > size) return false;
  *target = at;
  return true;
}

CSimpleMemReadStream::CSimpleMemReadStream(const void* bytes, size_t length) {
  if (!bytes || length == 0) return;
  data_ = new (std::nothrow) uint8_t[length];
  if (!data_) return;
  std::memcpy(data_, bytes, length);
  size_ = static_cast<int64_t>(length);
}

CSimpleMemReadStream::~CSimpleMemReadStream() { Close(); }

bool CSimpleMemReadStream::Seek(int64_t offset, int origin) {
  return SeekTarget(position_, size_, offset, origin, &position_);
}

bool CSimpleMemReadStream::Read(void* buffer, int32_t length) {
  if (!buffer || length <= 0 || position_ < 0 || position_ >= size_) return false;
  const int64_t available = size_ - position_;
  const size_t count = static_cast<size_t>(length < available ? length : available);
  std::memcpy(buffer, data_ + position_, count);
  std::memset(static_cast<uint8_t*>(buffer) + count, 0, static_cast<size_t>(length) - count);
  position_ += static_cast<int64_t>(count);
  return true;
}

bool CSimpleMemReadStream::Close() {
  delete[] data_;
  data_ = nullptr;
  size_ = 0;
  position_ = 0;
  return true;
}

}  // namespace core
