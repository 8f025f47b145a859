#include "assistant/shell/folder_tree.h"

#include "core/handle.h"

namespace shell {

namespace {

const wchar_t kAllEntries[] = L"\\*.*";
// "C:" and shorter: a drive's root, or a relative path that would resolve
// against whatever the current folder is.
const size_t kShortestTree = 4;

// A link to a folder goes with RemoveDirectoryW on Windows; Wine's links
// from the Unix side may only go with DeleteFileW.
bool RemoveLink(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    if (::RemoveDirectoryW(path.c_str())) return true;
  }
  return ::DeleteFileW(path.c_str()) != FALSE;
}

bool RemoveEntry(const std::wstring& path, const WIN32_FIND_DATAW& data) {
  if (IsLinkEntry(data)) return RemoveLink(path, data.dwFileAttributes);
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveFolderTree(path);
  return ::DeleteFileW(path.c_str()) != FALSE;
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
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return true;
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
  // Listing a folder that is a link would list its target: remove the link.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return RemoveLink(path, attributes);
  bool removedAll = true;
  const bool listed = ForEachEntry(path + kAllEntries, [&](const WIN32_FIND_DATAW& data) {
    if (!RemoveEntry(path + L"\\" + data.cFileName, data)) removedAll = false;
    return true;
  });
  return listed && removedAll && ::RemoveDirectoryW(path.c_str());
}

}  // namespace shell
