#include "shell/delete_tree.h"

#include <windows.h>

#include "shell/final_path.h"
#include "shell/folder_tree.h"
#include "core/handle.h"
#include "core/text.h"

namespace shell {

namespace {

// "C:" and shorter: a drive's root, or a relative path.
const size_t kShortestTree = 4;
const int kDeleteAttempts = 6;
const DWORD kDeleteRetryMs = 100;
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsFolder(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Deletes through one handle, so that what is deleted is what was checked.
// A read-only file would refuse the deletion.
bool DeleteOpenFile(HANDLE file) {
  FILE_BASIC_INFO basic = {};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

// A file whose final path is not expected is a link the system did not
// mark: it stays, and so does what it points to.
void DeleteOwnFile(const std::wstring& path, const std::wstring& expected) {
  for (int attempt = 1;; ++attempt) {
    core::CScopedFileHandle file(::CreateFileW(
        path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file.IsValid()) {
      if (!core::SameTextIgnoringCase(FinalPathOf(file.Get()), expected)) return;
      if (DeleteOpenFile(file.Get())) return;
    }
    if (attempt == kDeleteAttempts) return;
    ::Sleep(kDeleteRetryMs);
  }
}

// A link to a folder goes with RemoveDirectoryW; Wine's links made on the
// Unix side only with DeleteFileW, or not at all.
void RemoveLink(const std::wstring& path, const WIN32_FIND_DATAW& data) {
  if (IsFolder(data) && ::RemoveDirectoryW(path.c_str())) return;
  ::DeleteFileW(path.c_str());
}

bool DeleteBelow(const std::wstring& folder, const std::wstring& finalFolder,
                 const std::wstring& keep, IWorkProgress& progress);

void DeleteEntry(const std::wstring& folder, const std::wstring& finalFolder,
                 const WIN32_FIND_DATAW& data, const std::wstring& keep,
                 IWorkProgress& progress) {
  const std::wstring path = folder + L"\\" + data.cFileName;
  const std::wstring expected = finalFolder + L"\\" + data.cFileName;
  if (IsLinkEntry(data)) {
    RemoveLink(path, data);
  } else if (IsFolder(data)) {
    if (core::SameTextIgnoringCase(FinalPath(path), expected)) {
      DeleteBelow(path, expected, std::wstring(), progress);
      if (progress.Cancelled()) return;
      ::RemoveDirectoryW(path.c_str());
    }
  } else if (keep.empty() || !core::SameTextIgnoringCase(data.cFileName, keep)) {
    DeleteOwnFile(path, expected);
  }
  progress.StepProgress();
}

// False when folder cannot be listed.
bool DeleteBelow(const std::wstring& folder, const std::wstring& finalFolder,
                 const std::wstring& keep, IWorkProgress& progress) {
  return ForEachEntry(folder + L"\\*", [&](const WIN32_FIND_DATAW& data) {
    if (progress.Cancelled()) return false;
    DeleteEntry(folder, finalFolder, data, keep, progress);
    return true;
  });
}

}  // namespace

int CountTree(const std::wstring& folder, IWorkProgress& progress) {
  int count = 0;
  ForEachEntry(folder + L"\\*", [&](const WIN32_FIND_DATAW& data) {
    if (progress.Cancelled()) return false;
    ++count;
    if (IsFolder(data) && !IsLinkEntry(data))
      count += CountTree(folder + L"\\" + data.cFileName, progress);
    return true;
  });
  return count;
}

bool DeleteTree(const std::wstring& folder, const std::wstring& launcherName,
                IWorkProgress& progress) {
  if (progress.Cancelled() || folder.size() < kShortestTree) return false;
  const std::wstring finalFolder = FinalPath(folder);
  if (finalFolder.empty()) return false;
  return DeleteBelow(folder, finalFolder, launcherName, progress);
}

}  // namespace shell
