#include "shell/shell_link.h"

#include "shell/folder_tree.h"
#include "core/file.h"

namespace shell {

namespace {

// Shorter is a drive's root or nothing at all: never a shortcut folder.
const size_t kShortestShortcutFolder = 4;

}  // namespace

bool MakeShellLink(ShellLink* object) {
  IShellLinkW* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_ALL, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))) ||
      !link)
    return false;
  object->link.Reset(link);
  IPersistFile* file = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) || !file)
    return false;
  object->file.Reset(file);
  return true;
}

bool TidyShortcutFolder(const std::wstring& folder) {
  const bool hasFolderIcon =
      core::OpenFile(folder + L"\\Desktop.ini", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)
          .IsOpen();
  int items = 0;
  if (hasFolderIcon) CountItems(folder, &items);
  if (hasFolderIcon && items == 1 && folder.size() >= kShortestShortcutFolder) {
    // The shell marks a folder with an icon read-only, which would keep it.
    ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveFolderTree(folder);
  }
  return IsFolderEmpty(folder);
}

}  // namespace shell
