#include "update/archive/file_read_stream.h"

#include <cstring>

namespace update {

bool CFileReadStream::Open(const std::wstring& path) {
  Close();
  core::CFileT<wchar_t> file = core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!file.IsOpen()) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) return false;
  file_ = std::move(file);
  size_ = size.QuadPart;
  position_ = 0;
  filePosition_ = 0;
  aheadLength_ = 0;
  return true;
}

bool CFileReadStream::Seek(int64_t offset, int origin) {
  return core::SeekTarget(position_, size_, offset, origin, &position_);
}

bool CFileReadStream::MoveFileTo(int64_t position) {
  if (filePosition_ == position) return true;
  LARGE_INTEGER at;
  at.QuadPart = position;
  filePosition_ = -1;
  if (!SetFilePointerEx(file_.Get(), at, nullptr, FILE_BEGIN)) return false;
  filePosition_ = position;
  return true;
}

// Reads up to count bytes at position into out; false on a read error.
// Fewer bytes (*done) only when the file shrank since it was opened.
bool CFileReadStream::ReadAt(int64_t position, uint8_t* out, DWORD count, DWORD* done) {
  *done = 0;
  if (!MoveFileTo(position)) return false;
  while (*done < count) {
    DWORD got = 0;
    if (!ReadFile(file_.Get(), out + *done, count - *done, &got, nullptr)) {
      filePosition_ = -1;
      return false;
    }
    if (got == 0) break;
    *done += got;
  }
  filePosition_ += *done;
  return true;
}

// The readers ask for a few bytes at a time while they walk the headers (a
// RAR archive of thousands of small files: tens of thousands of reads);
// under Wine each ReadFile costs far more than a copy, so small reads are
// served from a block read ahead. Large reads go straight to the caller.
bool CFileReadStream::Read(void* buffer, int32_t length) {
  if (!buffer || length <= 0 || position_ < 0 || position_ >= size_ || !file_.IsOpen()) {
    return false;
  }
  const int64_t available = size_ - position_;
  const DWORD count = static_cast<DWORD>(length < available ? length : available);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  DWORD done = 0;
  if (count >= kReadAhead) {
    if (!ReadAt(position_, out, count, &done)) return false;
  } else {
    const bool held = position_ >= aheadStart_ &&
                      position_ + count <= aheadStart_ + static_cast<int64_t>(aheadLength_);
    if (!held) {
      if (ahead_.empty()) ahead_.resize(kReadAhead);
      const DWORD want = static_cast<DWORD>(
          available < static_cast<int64_t>(kReadAhead) ? available : kReadAhead);
      aheadLength_ = 0;
      if (!ReadAt(position_, ahead_.data(), want, &aheadLength_)) return false;
      aheadStart_ = position_;
    }
    const int64_t from = position_ - aheadStart_;
    const int64_t inAhead = static_cast<int64_t>(aheadLength_) - from;
    done = static_cast<DWORD>(inAhead < count ? (inAhead > 0 ? inAhead : 0) : count);
    std::memcpy(out, ahead_.data() + from, done);
  }
  // A file that shrank since it was opened reads as zeros.
  std::memset(out + done, 0, static_cast<size_t>(length) - done);
  position_ += count;
  return true;
}

bool CFileReadStream::Close() {
  file_.Close();
  aheadLength_ = 0;
  aheadStart_ = 0;
  size_ = 0;
  position_ = 0;
  filePosition_ = -1;
  return true;
}

}  // namespace update
