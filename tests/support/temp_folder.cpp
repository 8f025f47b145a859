/*
 * Creates and removes the per-test folders and gives tests small file helpers. The TempFolder
 * constructor picks a name under the system temp path, clears whatever is already there with
 * RemoveTree, then creates the folder; the destructor removes the whole tree again. RemoveTree
 * walks a folder depth first, deletes files after resetting their attributes, removes reparse
 * points without entering them, and finally removes the emptied folder itself. The read and write
 * helpers open files through core and report failure as false or as an empty result.
 */
#include "support/temp_folder.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include "core/file.h"

namespace test {

TempFolder::TempFolder(bool ansiOnly) {
  // Shared by every TempFolder in the process; together with the process id it keeps folders apart
  // within one run and across test processes running side by side, e.g. the first folder ends in
  // "<pid>-0" and the next in "<pid>-1".
  static std::atomic<int> counter{0};
  wchar_t base[MAX_PATH];
  ::GetTempPathW(MAX_PATH, base);
  wchar_t name[128];
  std::swprintf(name, 128,
                ansiOnly ? L"launcher test \u00e9 %lu-%d" : L"launcher test \u00e9\u00df\u0436 %lu-%d",
                ::GetCurrentProcessId(), counter++);
  path_ = std::wstring(base) + name;
  // A folder left under the same name by an earlier process with a reused id is emptied first, so
  // each test starts in an empty folder.
  RemoveTree(path_);
  ::CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  core::CFileT<wchar_t> file = core::OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  return file.IsOpen() && core::WriteAll(file.Get(), bytes.data(), bytes.size());
}

std::string ReadFileBytes(const std::wstring& path) {
  std::string bytes;
  core::ReadWholeFile(path, bytes);
  return bytes;
}

std::string ReadSharedFile(const std::wstring& path) {
  core::CFileT<wchar_t> file = core::OpenFile(
      path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  // The loop stops on a failed read or on a zero-byte read, which is the end of the file; a file
  // that could not be opened gives an empty string.
  while (file.IsOpen() && ::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read)
    bytes.append(buffer, read);
  return bytes;
}

bool MakeFolder(const std::wstring& path) { return ::CreateDirectoryW(path.c_str(), nullptr) != 0; }

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      // FindFirstFileW lists the folder itself and its parent; following them would loop forever
      // or climb out of the tree.
      if (name == L"." || name == L"..") continue;
      std::wstring child = path + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link goes as a link: its target may lie outside the test's folder.
        if (!::RemoveDirectoryW(child.c_str())) ::DeleteFileW(child.c_str());
      } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // The recursive call empties the subfolder and then removes it with its own closing
        // RemoveDirectoryW.
        RemoveTree(child);
      } else {
        ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(child.c_str());
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(path.c_str());
}

}  // namespace test
