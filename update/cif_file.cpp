#include "update/cif_file.h"

#include <windows.h>

#include "core/file.h"

namespace update {

namespace {

std::string CifBytes(uint32_t configCrc) {
  const char bytes[4] = {static_cast<char>(configCrc), static_cast<char>(configCrc >> 8),
                         static_cast<char>(configCrc >> 16), static_cast<char>(configCrc >> 24)};
  return std::string(bytes, sizeof bytes);
}

bool CifFileMatches(const std::wstring& path, uint32_t configCrc) {
  std::string stored;
  return core::ReadWholeFile(path, stored, 64) && stored == CifBytes(configCrc);
}

void RecordCif(const std::wstring& path, uint32_t configCrc) {
  const std::string bytes = CifBytes(configCrc);
  core::ReplaceWholeFile(path, bytes.data(), bytes.size());
}

}  // namespace

bool CifFileChanged(const std::wstring& path, uint32_t configCrc) {
  if (CifFileMatches(path, configCrc)) return false;
  RecordCif(path, configCrc);
  return true;
}

// The stale data goes before the new checksum is recorded: a launcher that
// dies in between, or cannot delete the file now, finds the checksum still
// changed at its next start and discards the data then.
bool DiscardStaleCud(const std::wstring& folder, uint32_t configCrc) {
  const std::wstring cif = InFolder(folder, L"CIF.dat");
  if (CifFileMatches(cif, configCrc)) return false;
  const std::wstring cud = InFolder(folder, L"CUD.dat");
  if (::DeleteFileW(cud.c_str()) || !core::PathExists(cud)) RecordCif(cif, configCrc);
  return true;
}

std::wstring InFolder(const std::wstring& folder, const wchar_t* name) {
  return folder.empty() ? std::wstring(name) : folder + L"\\" + name;
}

}  // namespace update
