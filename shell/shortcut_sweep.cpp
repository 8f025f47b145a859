// DeleteAllShortcuts and DeleteInstallationShortcuts: the shortcuts to one
// file or into one folder, whatever their names, in the folders where the
// launcher and its assistant ever put shortcuts.
#include <functional>
#include <vector>

#include "shell/folder_tree.h"
#include "shell/shell_link.h"
#include "shell/shortcuts.h"
#include "shell/special_folders.h"
#include "core/text.h"

namespace shell {

namespace {

// Shorter (after its trailing backslash) is a drive's root or nothing: a
// folder of which every shortcut of the drive would seem to start a part.
const size_t kShortestInstallationFolder = 4;

struct SweptFolder {
  std::wstring path;  // empty: not searched
  bool tidy;          // a Programs subfolder of ours, removed when emptied
};

// Whether a shortcut's stored target (normalised) is one to delete.
using TargetTest = std::function<bool(const std::wstring& storedTarget)>;

std::wstring FolderPath(int csidl) {
  std::wstring path;
  GetSpecialFolder(csidl, &path);
  return path;
}

// The special folder's path, or empty (not searched) when it is all users'
// and the sweep is the user's only.
std::wstring OwnedFolderPath(int csidl, ShortcutOwners owners) {
  const bool allUsers = csidl == CSIDL_COMMON_DESKTOPDIRECTORY || csidl == CSIDL_COMMON_STARTMENU ||
                        csidl == CSIDL_COMMON_PROGRAMS;
  return allUsers && owners == ShortcutOwners::kUserOnly ? std::wstring() : FolderPath(csidl);
}

// The desktops and Start menus, then our Programs subfolders; a Programs
// subfolder name that is empty or climbs out is not searched (the Programs
// folder itself must never be tidied away).
std::vector<SweptFolder> SweptFolders(const std::wstring& desktop,
                                      const std::wstring& programsSubfolder,
                                      ShortcutOwners owners) {
  const bool ownSubfolder = !programsSubfolder.empty() && IsRelativeSubfolder(programsSubfolder);
  std::vector<SweptFolder> folders = {
      {desktop, false},
      {OwnedFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY, owners), false},
      {OwnedFolderPath(CSIDL_COMMON_STARTMENU, owners), false},
      {FolderPath(CSIDL_STARTMENU), false}};
  for (int programs : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS}) {
    const std::wstring root = ownSubfolder ? OwnedFolderPath(programs, owners) : std::wstring();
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

// The folder itself or anything below it; "C:\Game" does not hold
// "C:\Games\x".
bool LiesIn(const std::wstring& path, const std::wstring& folder) {
  if (path.size() < folder.size() ||
      !core::SameTextIgnoringCase(path.substr(0, folder.size()), folder))
    return false;
  return path.size() == folder.size() || path[folder.size()] == L'\\';
}

bool StartsWanted(const ShellLink& object, const std::wstring& file, const TargetTest& wanted) {
  if (FAILED(object.file.Get()->Load(file.c_str(), STGM_READ))) return false;
  wchar_t stored[MAX_PATH] = {};
  if (object.link.Get()->GetPath(stored, MAX_PATH, nullptr, 0) != S_OK) return false;
  return wanted(NormalisedTarget(stored));
}

// Deletes the folder's wanted shortcuts (no descent into subfolders);
// returns whether any went.
bool SweepFolder(const ShellLink& object, const std::wstring& folder, const TargetTest& wanted) {
  bool deleted = false;
  ForEachEntry(folder + L"\\*.lnk", [&](const WIN32_FIND_DATAW& data) {
    const std::wstring file = folder + L"\\" + data.cFileName;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && StartsWanted(object, file, wanted))
      deleted = ::DeleteFileW(file.c_str()) || deleted;
    return true;
  });
  return deleted;
}

// Sweeps every folder (COM must be initialised); the Programs subfolders
// that this empties go too. False when no shell link can be made.
bool SweepFolders(const std::vector<SweptFolder>& folders, const TargetTest& wanted) {
  ShellLink object;
  if (!MakeShellLink(&object)) return false;
  std::vector<std::wstring> emptied;
  for (const SweptFolder& folder : folders) {
    if (folder.path.empty()) continue;
    // Removed after the search: a folder still being listed cannot go.
    if (SweepFolder(object, folder.path, wanted) && folder.tidy && TidyShortcutFolder(folder.path))
      emptied.push_back(folder.path);
  }
  for (const std::wstring& folder : emptied) ::RemoveDirectoryW(folder.c_str());
  ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return true;
}

}  // namespace

bool DeleteAllShortcuts(const std::wstring& target, const std::wstring& programsSubfolder) {
  core::CScopedComInit com;
  std::wstring desktop;
  if (target.empty() || !com.IsReady() || !GetSpecialFolder(CSIDL_DESKTOP, &desktop)) return false;
  return SweepFolders(
      SweptFolders(desktop, programsSubfolder, ShortcutOwners::kUserAndAllUsers),
      [&](const std::wstring& stored) { return core::SameTextIgnoringCase(stored, target); });
}

bool DeleteInstallationShortcuts(const std::wstring& installFolder,
                                 const std::wstring& programsSubfolder,
                                 const std::wstring& extraFolder, ShortcutOwners owners) {
  std::wstring folder = NormalisedTarget(installFolder);
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  core::CScopedComInit com;
  std::wstring desktop;
  if (folder.size() < kShortestInstallationFolder || !com.IsReady() ||
      !GetSpecialFolder(CSIDL_DESKTOP, &desktop))
    return false;
  std::vector<SweptFolder> folders = SweptFolders(desktop, programsSubfolder, owners);
  // A shortcut made without a Programs group lies in the menu itself.
  for (int programs : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS})
    folders.push_back({OwnedFolderPath(programs, owners), false});
  if (!extraFolder.empty()) folders.push_back({extraFolder, false});
  return SweepFolders(folders,
                      [&](const std::wstring& stored) { return LiesIn(stored, folder); });
}

}  // namespace shell
