#include "shell/folder_tree.h"

#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"

namespace shell {

namespace {

const wchar_t kAllEntries[] = L"\\*.*";
// "C:" and shorter: a drive's root, or a relative path that would resolve
// against whatever the current folder is.
const size_t kShortestTree = 4;

// The path the system reaches when it opens path without following links
// where it can ("\\\\?\\C:\\..."); empty when it cannot be opened.
std::wstring OpenedPath(const std::wstring& path) {
  core::CScopedFileHandle entry(::CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!entry.IsValid()) return std::wstring();
  std::wstring opened(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(entry.Get(), &opened[0],
                                                     static_cast<DWORD>(opened.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::wstring();
    if (length < opened.size()) {
      opened.resize(length);
      if (!opened.empty() && opened.back() == L'\\') opened.pop_back();
      return opened;
    }
    opened.resize(length + 1);
  }
}

// False when the system resolves the entry as a link even when asked not
// to: Wine does so with the links it takes from the host's file system, and
// deleting such an entry deletes the link's target. True when it cannot
// tell (the entry cannot be opened): then nothing is there to follow.
bool ReachesItself(const std::wstring& folderOpened, const std::wstring& path,
                   const WIN32_FIND_DATAW& data) {
  if (folderOpened.empty()) return true;
  const std::wstring opened = OpenedPath(path);
  const std::wstring itself = folderOpened + L"\\" + data.cFileName;
  return opened.empty() ||
         core::SameTextIgnoringCase(opened, itself);
}

// A link the system lets us reach goes as a link: a folder link (junction,
// directory symbolic link) with RemoveDirectoryW, a file link with
// DeleteFileW; neither touches the target.
bool RemoveLink(const std::wstring& path, DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW(path.c_str()) != FALSE
                                                 : ::DeleteFileW(path.c_str()) != FALSE;
}

bool RemoveEntry(const std::wstring& folderOpened, const std::wstring& path,
                 const WIN32_FIND_DATAW& data);

// Removes what folder holds; true when all of it went.
bool RemoveContent(const std::wstring& folder) {
  const std::wstring opened = OpenedPath(folder);
  bool removedAll = true;
  const bool listed = ForEachEntry(folder + kAllEntries, [&](const WIN32_FIND_DATAW& data) {
    if (!RemoveEntry(opened, folder + L"\\" + data.cFileName, data)) removedAll = false;
    return true;
  });
  return listed && removedAll;
}

bool RemoveEntry(const std::wstring& folderOpened, const std::wstring& path,
                 const WIN32_FIND_DATAW& data) {
  if (!ReachesItself(folderOpened, path, data)) {
    ::SetLastError(ERROR_CANT_ACCESS_FILE);
    return false;  // left in place: no call would remove the link alone
  }
  if (IsLinkEntry(data)) return RemoveLink(path, data.dwFileAttributes);
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    return RemoveContent(path) && ::RemoveDirectoryW(path.c_str());
  return ::DeleteFileW(path.c_str()) != FALSE;
}

// The folder that holds path, in a form that can be opened ("C:\\", not the
// drive's current folder "C:").
std::wstring ParentOf(const std::wstring& path) {
  std::wstring parent = core::FolderOf(path);
  if (parent.empty()) return L".";
  if (parent.back() == L':') parent += L'\\';
  return parent;
}

}  // namespace

bool ForEachEntry(const std::wstring& pattern,
                  const std::function<bool(const WIN32_FIND_DATAW&)>& visit) {
  WIN32_FIND_DATAW data;
  core::CScopedFindHandle find(::FindFirstFileW(pattern.c_str(), &data));
  if (!find.IsValid()) return false;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (!visit(data)) break;
  } while (::FindNextFileW(find.Get(), &data));
  return true;
}

bool IsLinkEntry(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void CountItems(const std::wstring& folder, int* counter) {
  ForEachEntry(folder + kAllEntries, [&](const WIN32_FIND_DATAW& data) {
    ++*counter;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLinkEntry(data))
      CountItems(folder + L"\\" + data.cFileName, counter);
    return true;
  });
}

bool IsFolderEmpty(const std::wstring& folder) {
  if (!core::FolderExists(folder)) return true;
  bool empty = true;
  ForEachEntry(folder + kAllEntries, [&](const WIN32_FIND_DATAW&) {
    empty = false;
    return false;  // one entry settles it
  });
  return empty;
}

bool RemoveFolderTree(const std::wstring& folder) {
  std::wstring path = folder;
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  if (path.size() < kShortestTree) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The folder's own entry, to treat it exactly as an entry inside a tree:
  // a folder that is a link goes as a link, its target is never listed.
  WIN32_FIND_DATAW self;
  {
    core::CScopedFindHandle find(::FindFirstFileW(path.c_str(), &self));
    if (!find.IsValid()) return false;
  }
  if (!(self.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::SetLastError(ERROR_DIRECTORY);
    return false;
  }
  return RemoveEntry(OpenedPath(ParentOf(path)), path, self);
}

}  // namespace shell
