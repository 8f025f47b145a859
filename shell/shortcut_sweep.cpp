// DeleteAllShortcuts: every shortcut to one file, whatever its name, in the
// folders where the launcher and its assistant ever put shortcuts.
#include <vector>

#include "shell/folder_tree.h"
#include "shell/shell_link.h"
#include "shell/shortcuts.h"
#include "shell/special_folders.h"
#include "core/text.h"

namespace shell {

namespace {

struct SweptFolder {
  std::wstring path;  // empty: not searched
  bool tidy;          // a Programs subfolder of ours, removed when emptied
};

std::wstring FolderPath(int csidl) {
  std::wstring path;
  GetSpecialFolder(csidl, &path);
  return path;
}

// The desktops and Start menus, then our Programs subfolders; a Programs
// subfolder name that is empty or climbs out is not searched (the Programs
// folder itself must never be tidied away).
std::vector<SweptFolder> SweptFolders(const std::wstring& desktop,
                                      const std::wstring& programsSubfolder) {
  const bool ownSubfolder = !programsSubfolder.empty() && IsRelativeSubfolder(programsSubfolder);
  std::vector<SweptFolder> folders = {{desktop, false},
                                      {FolderPath(CSIDL_COMMON_DESKTOPDIRECTORY), false},
                                      {FolderPath(CSIDL_COMMON_STARTMENU), false},
                                      {FolderPath(CSIDL_STARTMENU), false}};
  for (int programs : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS}) {
    const std::wstring root = ownSubfolder ? FolderPath(programs) : std::wstring();
    folders.push_back({root.empty() ? root : root + L"\\" + programsSubfolder, true});
  }
  return folders;
}

// A target as shortcuts may store it, in the form the launcher passes:
// without quotes, with single backslashes only.
std::wstring NormalisedTarget(std::wstring path) {
  std::wstring plain;
  for (wchar_t c : path) {
    if (c != L'"') plain += c == L'/' ? L'\\' : c;
  }
  for (size_t at; (at = plain.find(L"\\\\")) != std::wstring::npos;) plain.erase(at, 1);
  return plain;
}

bool StartsTarget(const ShellLink& object, const std::wstring& file, const std::wstring& target) {
  if (FAILED(object.file.Get()->Load(file.c_str(), STGM_READ))) return false;
  wchar_t stored[MAX_PATH] = {};
  if (object.link.Get()->GetPath(stored, MAX_PATH, nullptr, 0) != S_OK) return false;
  return core::SameTextIgnoringCase(NormalisedTarget(stored), target);
}

// Deletes the folder's shortcuts to target (no descent into subfolders);
// returns whether any went.
bool SweepFolder(const ShellLink& object, const std::wstring& folder, const std::wstring& target) {
  bool deleted = false;
  ForEachEntry(folder + L"\\*.lnk", [&](const WIN32_FIND_DATAW& data) {
    const std::wstring file = folder + L"\\" + data.cFileName;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && StartsTarget(object, file, target))
      deleted = ::DeleteFileW(file.c_str()) || deleted;
    return true;
  });
  return deleted;
}

}  // namespace

bool DeleteAllShortcuts(const std::wstring& target, const std::wstring& programsSubfolder) {
  core::CScopedComInit com;
  std::wstring desktop;
  if (target.empty() || !com.IsReady() || !GetSpecialFolder(CSIDL_DESKTOP, &desktop)) return false;
  ShellLink object;
  if (!MakeShellLink(&object)) return false;
  std::vector<std::wstring> emptied;
  for (const SweptFolder& folder : SweptFolders(desktop, programsSubfolder)) {
    if (folder.path.empty()) continue;
    // Removed after the search: a folder still being listed cannot go.
    if (SweepFolder(object, folder.path, target) && folder.tidy && TidyShortcutFolder(folder.path))
      emptied.push_back(folder.path);
  }
  for (const std::wstring& folder : emptied) ::RemoveDirectoryW(folder.c_str());
  ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return true;
}

}  // namespace shell
