/*
 * Resolves special-folder identifiers to file-system paths and checks the names and relative
 * subfolders that shortcut paths are built from.
 */
#include "shell/special_folders.h"

#include "core/handle.h"

namespace shell {

bool GetSpecialFolder(int csidl, std::wstring* path) {
  path->clear();
  core::CScopedComInit com;
  if (!com.IsReady()) return false;
  LPITEMIDLIST raw = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, csidl, &raw)) || !raw) return false;
  // The shell allocator is the COM task allocator, so the list is freed
  // with CoTaskMemFree.
  core::CScopedCoTaskMemory list(raw);
  wchar_t buffer[MAX_PATH] = {};
  // Virtual folders with no file-system path fail here.
  if (!::SHGetPathFromIDListW(raw, buffer)) return false;
  path->assign(buffer);
  return !path->empty();
}

bool IsPlainName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." &&
         name.find_first_of(L"\\/:") == std::wstring::npos;
}

bool IsRelativeSubfolder(const std::wstring& subfolder) {
  size_t start = 0;
  // Using <= lets a trailing separator yield an empty last segment, which IsPlainName rejects:
  // "Game\" fails, "Game/Tools" passes, and an empty subfolder skips every check.
  while (start <= subfolder.size()) {
    const size_t end = subfolder.find_first_of(L"\\/", start);
    const size_t stop = end == std::wstring::npos ? subfolder.size() : end;
    if (!subfolder.empty() && !IsPlainName(subfolder.substr(start, stop - start))) return false;
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return true;
}

}  // namespace shell
