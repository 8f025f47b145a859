#include "update/checker/file_crc.h"

#include <windows.h>

#include <vector>

#include "core/crc32.h"
#include "core/file.h"

namespace update {

bool FileCrc(const std::wstring& path, uint32_t* crc, uint64_t* size) {
  core::CFileT<wchar_t> file =
      core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!file.IsOpen()) return false;
  std::vector<unsigned char> block(kCrcBlockSize);
  uint32_t value = 0;  // Crc32 of a block continues from 0
  uint64_t total = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr))
      return false;
    if (got == 0) break;
    value = Crc32Update(block.data(), got, value);
    total += got;
  }
  *crc = total == 0 ? Crc32(nullptr, 0) : value;
  *size = total;
  return true;
}

bool FileMatches(const std::wstring& path, uint32_t crc, uint32_t size) {
  uint32_t fileCrc = 0;
  uint64_t fileSize = 0;
  return FileCrc(path, &fileCrc, &fileSize) && fileSize == size && fileCrc == crc;
}

}  // namespace update
