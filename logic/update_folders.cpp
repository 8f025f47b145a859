/*
 * Creates and deletes folders on disk: MakeFolderPath builds a folder with its missing parents,
 * and RemoveFolderWithContent deletes a tree depth-first, subfolders before their parent.
 */
#include "logic/update_folders.h"

#include <windows.h>

#include <shlobj.h>

#include "core/handle.h"

namespace logic {

bool MakeFolderPath(const std::wstring& folder) {
  const int result = ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  // A folder that is already there counts as success.
  return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS ||
         result == ERROR_FILE_EXISTS;
}

bool RemoveFolderWithContent(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  core::CScopedFindHandle search(::FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (search.IsValid()) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Failures inside the subtree are not reported here; they surface as the parent's removal
        // failing.
        RemoveFolderWithContent(path);
      } else {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(search.Get(), &found));
  }
  ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_DIRECTORY);
  // Also true when the folder did not exist at all, because the attribute lookup then fails.
  return ::RemoveDirectoryW(folder.c_str()) != 0 ||
         ::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace logic
