#include "update/cif_file.h"

#include <windows.h>

#include "core/file.h"

namespace update {

bool CifFileChanged(const std::wstring& path, uint32_t configCrc) {
  const uint8_t current[4] = {
      static_cast<uint8_t>(configCrc), static_cast<uint8_t>(configCrc >> 8),
      static_cast<uint8_t>(configCrc >> 16), static_cast<uint8_t>(configCrc >> 24)};
  std::string stored;
  if (core::ReadWholeFile(path, stored, 64) &&
      stored == std::string(reinterpret_cast<const char*>(current), sizeof current))
    return false;
  core::ReplaceWholeFile(path, current, sizeof current);
  return true;
}

bool DiscardStaleCud(const std::wstring& folder, uint32_t configCrc) {
  if (!CifFileChanged(InFolder(folder, L"CIF.dat"), configCrc)) return false;
  ::DeleteFileW(InFolder(folder, L"CUD.dat").c_str());
  return true;
}

std::wstring InFolder(const std::wstring& folder, const wchar_t* name) {
  return folder.empty() ? std::wstring(name) : folder + L"\\" + name;
}

}  // namespace update
