#include "core/executable_version.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "core/file.h"

namespace core {

bool FileVersion(const std::wstring& path, FileVersionParts* parts) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (!size) return false;
  std::vector<char> block(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT infoSize = 0;
  // The root query "\\" points into block at the fixed-info structure; a result shorter than
  // VS_FIXEDFILEINFO is refused before its fields are read.
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data()) ||
      !::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) ||
      !info || infoSize < sizeof *info)
    return false;
  *parts = {HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
            HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
  return true;
}

std::wstring FileVersionText(const std::wstring& path) {
  FileVersionParts parts;
  if (!FileVersion(path, &parts)) return std::wstring();
  wchar_t text[64];
  // Four 16-bit parts need at most 23 characters (65535.65535.65535.65535), well within 64.
  std::swprintf(text, 64, L"%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
  return text;
}

std::wstring ExecutableVersion() {
  const std::wstring version = FileVersionText(ModulePath());
  return version.empty() ? L"0.0.0.0" : version;
}

}  // namespace core
