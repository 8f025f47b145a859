/*
 * Keeps a private heap copy of the bytes and serves seeks and reads over it through a position
 * index. Close frees the copy and zeroes size and position, so every later Read fails.
 */
#include "core/archive/simple_read_stream.h"

#include <cstring>
#include <new>

namespace core {

CSimpleMemReadStream::CSimpleMemReadStream(const void* bytes, int32_t length) {
  // A null pointer, a non-positive length or a failed allocation leaves an empty stream.
  if (!bytes || length <= 0) return;
  data_ = new (std::nothrow) uint8_t[static_cast<size_t>(length)];
  if (!data_) return;
  std::memcpy(data_, bytes, static_cast<size_t>(length));
  size_ = length;
}

CSimpleMemReadStream::~CSimpleMemReadStream() { Close(); }

bool CSimpleMemReadStream::Seek(int32_t offset, int origin) {
  int64_t base = origin == kSeekEnd ? size_ : origin == kSeekBegin ? 0 : position_;
  int64_t target = base + offset;
  // Reaching exactly size_ is allowed: with size 10, Seek(-3, kSeekEnd) gives 7.
  if (target < 0 || target > size_) return false;
  position_ = static_cast<int32_t>(target);
  return true;
}

bool CSimpleMemReadStream::Read(void* buffer, int32_t length) {
  if (!buffer || length <= 0 || position_ < 0 || position_ >= size_) return false;
  // Zeroing first makes bytes past the end read as zeros: 8 bytes at position 6 of 10 copy 2.
  std::memset(buffer, 0, static_cast<size_t>(length));
  int32_t available = size_ - position_;
  int32_t count = length < available ? length : available;
  std::memcpy(buffer, data_ + position_, static_cast<size_t>(count));
  position_ += count;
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
