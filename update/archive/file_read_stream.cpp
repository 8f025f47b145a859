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

bool CFileReadStream::Read(void* buffer, int32_t length) {
  if (!buffer || length <= 0 || position_ < 0 || position_ >= size_ || !file_.IsOpen()) {
    return false;
  }
  const int64_t available = size_ - position_;
  const DWORD count = static_cast<DWORD>(length < available ? length : available);
  if (!MoveFileTo(position_)) return false;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  DWORD done = 0;
  while (done < count) {
    DWORD got = 0;
    if (!ReadFile(file_.Get(), out + done, count - done, &got, nullptr)) {
      filePosition_ = -1;
      return false;
    }
    if (got == 0) break;  // the file shrank: the rest stays zero
    done += got;
  }
  filePosition_ += done;
  std::memset(out + done, 0, static_cast<size_t>(length) - done);
  position_ += count;
  return true;
}

bool CFileReadStream::Close() {
  file_.Close();
  size_ = 0;
  position_ = 0;
  filePosition_ = -1;
  return true;
}

}  // namespace update
