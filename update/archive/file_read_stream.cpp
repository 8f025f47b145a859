/*
 * Gives the ISimpleReadStream interface over a file handle. Open takes the size once; Seek only
 * moves a remembered position, which Read turns into an explicit file pointer before each read.
 * Position and size stay between 0 and 0x7FFFFFFF so they fit the int32_t interface.
 */
#include "update/archive/file_read_stream.h"

#include <cstring>

namespace update {

bool CFileReadStream::Open(const std::wstring& path) {
  Close();
  core::CFileT<wchar_t> file = core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!file.IsOpen()) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) return false;
  // The interface counts in int32_t, so any larger size is refused with its own error code.
  if (size.QuadPart > 0x7FFFFFFF) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
  }
  file_ = std::move(file);
  size_ = static_cast<int32_t>(size.QuadPart);
  position_ = 0;
  return true;
}

bool CFileReadStream::Seek(int32_t offset, int origin) {
  // Any origin other than end or begin counts from the current position. The target may equal
  // size_, which later reads refuse.
  int64_t base = origin == core::kSeekEnd ? size_ : origin == core::kSeekBegin ? 0 : position_;
  int64_t target = base + offset;
  if (target < 0 || target > size_) return false;
  position_ = static_cast<int32_t>(target);
  return true;
}

bool CFileReadStream::Read(void* buffer, int32_t length) {
  if (!buffer || length <= 0 || position_ < 0 || position_ >= size_ || !file_.IsOpen()) {
    return false;
  }
  // Zeros the buffer first so bytes past a short read stay zero; position_ still advances by the
  // full count.
  std::memset(buffer, 0, static_cast<size_t>(length));
  int32_t available = size_ - position_;
  int32_t count = length < available ? length : available;
  LARGE_INTEGER at;
  at.QuadPart = position_;
  if (!SetFilePointerEx(file_.Get(), at, nullptr, FILE_BEGIN)) return false;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    DWORD got = 0;
    if (!ReadFile(file_.Get(), out + done, static_cast<DWORD>(count - done), &got, nullptr)) {
      return false;
    }
    if (got == 0) break;  // the file shrank: the rest stays zero
    done += static_cast<int32_t>(got);
  }
  position_ += count;
  return true;
}

bool CFileReadStream::Close() {
  file_.Close();
  size_ = 0;
  position_ = 0;
  return true;
}

}  // namespace update
