#include "update/manifest/manifest_copy.h"

#include <windows.h>

#include "core/file.h"
#include "core/log/launcher_log.h"
#include "update/cif_file.h"

namespace update {
namespace {

const wchar_t kManifestCopy[] = L"update.xml";
const wchar_t kSilentMarker[] = L"silent.dat";

}  // namespace

bool SaveManifestCopy(const std::wstring& folder, const std::string& text, core::CLogImplW* log) {
  if (log) log->WriteLine(L"Save update.xml");
  if (folder.size() < 4 || text.empty()) return false;
  return core::ReplaceWholeFile(InFolder(folder, kManifestCopy), text.data(), text.size());
}

bool LoadManifestCopy(const std::wstring& folder, std::string* text, core::CLogImplW* log) {
  if (log) log->WriteLine(L"Load old update.xml");
  std::string bytes;
  if (!core::ReadWholeFile(InFolder(folder, kManifestCopy), bytes)) return false;
  *text = std::move(bytes);
  return true;
}

bool CreateSilentMarker(const std::wstring& folder) {
  return core::OpenFile(InFolder(folder, kSilentMarker), GENERIC_WRITE, 0, CREATE_ALWAYS).IsOpen();
}

bool SilentMarkerExists(const std::wstring& folder) {
  return core::FileExists(InFolder(folder, kSilentMarker));
}

bool DeleteSilentMarker(const std::wstring& folder) {
  return ::DeleteFileW(InFolder(folder, kSilentMarker).c_str()) != 0;
}

}  // namespace update
