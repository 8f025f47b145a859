#include "update/checker/clean_up.h"

#include <windows.h>

#include "core/handle.h"
#include "update/checker/file_crc.h"
#include "update/manifest/manifest_model.h"
#include "update/manifest/manifest_parse.h"

namespace update {

namespace {

bool Stopped(const CleanUpRules& rules) { return rules.stop && rules.stop->load(); }

bool IsLogFile(const std::wstring& name) {
  const size_t dot = name.rfind(L'.');
  return dot != std::wstring::npos && LowerPath(name.substr(dot + 1)) == L"log";
}

bool KeepFile(const std::wstring& full, const std::wstring& relative, const std::wstring& name,
              const CleanUpRules& rules) {
  if (IsLogFile(name)) return true;
  const auto entry = rules.table->find(relative);
  if (entry != rules.table->end())
    return (rules.replaced && rules.replaced->count(relative)) ||
           FileMatches(full, entry->second.crc, entry->second.size);
  return IsIgnored(relative, *rules.ignorePaths, *rules.ignoreMasks);
}

// Cleans folder (relative: its path below the installation folder with a
// trailing backslash, or empty); true when it is empty afterwards.
bool CleanUp(const std::wstring& folder, const std::wstring& relative, const CleanUpRules& rules) {
  WIN32_FIND_DATAW data;
  core::CScopedFindHandle find(FindFirstFileW((folder + L"\\*.*").c_str(), &data));
  if (!find.IsValid()) return true;
  bool empty = true;
  int count = 0;
  do {
    if (++count % 10 == 0) Sleep(0);
    if (Stopped(rules)) {
      empty = false;
      break;
    }
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring full = folder + L"\\" + name;
    const std::wstring path = relative + LowerPath(name);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      empty = false;  // a link may lead out of the installation folder
    } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (rules.ignorePaths->count(path + L"\\") || !CleanUp(full, path + L"\\", rules) ||
          !RemoveDirectoryW(full.c_str()))
        empty = false;
    } else if (KeepFile(full, path, name, rules)) {
      empty = false;
    } else {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(full.c_str(), data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      if (!DeleteFileW(full.c_str())) empty = false;
    }
  } while (FindNextFileW(find.Get(), &data));
  return empty;
}

}  // namespace

void CleanUpFolder(const std::wstring& installDir, const CleanUpRules& rules) {
  if (installDir.empty() || !rules.table || !rules.ignorePaths || !rules.ignoreMasks) return;
  CleanUp(installDir, std::wstring(), rules);
}

}  // namespace update
