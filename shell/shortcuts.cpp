/*
 * Builds, saves and removes single shell shortcuts at paths made from a special folder, an
 * optional subfolder and a plain name. CreateShortcut and DeleteShortcut both start from
 * GetShortcutPath, so a bad name or subfolder stops them before any file is touched.
 * CreateShortcut fills an IShellLinkW through DescribeShortcut and saves it through the same
 * object's file interface. It may then stamp the folder's icon through a shell32 function looked
 * up at run time.
 */
#include "shell/shortcuts.h"

#include "shell/shell_link.h"
#include "shell/special_folders.h"
#include "core/file.h"

namespace shell {

namespace {

// The record's documented size on 32-bit Windows.
static_assert(sizeof(void*) != 4 || sizeof(SHFOLDERCUSTOMSETTINGS) == 60,
              "folder settings record of the 32-bit system");

using GetSetFolderCustomSettings = HRESULT(WINAPI*)(LPSHFOLDERCUSTOMSETTINGS, PCWSTR, DWORD);

// Older systems export the function under its wide name only, newer ones
// under the plain name only.
GetSetFolderCustomSettings FindFolderSettings(HMODULE shell32) {
  FARPROC found = ::GetProcAddress(shell32, "SHGetSetFolderCustomSettingsW");
  if (!found) found = ::GetProcAddress(shell32, "SHGetSetFolderCustomSettings");
  return reinterpret_cast<GetSetFolderCustomSettings>(reinterpret_cast<void*>(found));
}

// Gives folder the icon at iconIndex of iconFile. S_OK when the system
// offers no way to do it: the shortcut itself is what matters.
HRESULT SetFolderIcon(const std::wstring& folder, const std::wstring& iconFile, int iconIndex) {
  core::CScopedModule shell32(::LoadLibraryW(L"shell32.dll"));
  GetSetFolderCustomSettings apply = shell32 ? FindFolderSettings(shell32.Get()) : nullptr;
  if (!apply) return S_OK;
  // The settings record takes a writable string pointer, so the icon file is copied into a local
  // string that lives until apply returns.
  std::wstring file = iconFile;
  SHFOLDERCUSTOMSETTINGS settings = {};
  settings.dwSize = sizeof(settings);
  settings.dwMask = FCSM_ICONFILE;
  settings.pszIconFile = &file[0];
  settings.iIconIndex = iconIndex;
  return apply(&settings, folder.c_str(), FCS_FORCEWRITE);
}

// Target, arguments, working folder (the target's own) and icon.
bool DescribeShortcut(IShellLinkW* link, const std::wstring& target,
                      const std::wstring& arguments, int iconIndex) {
  // Only SetPath and SetArguments decide the result; the results of setting the working folder and
  // icon are not checked.
  if (FAILED(link->SetPath(target.c_str()))) return false;
  const std::wstring workingFolder = core::FolderOf(target);
  if (!workingFolder.empty()) link->SetWorkingDirectory(workingFolder.c_str());
  link->SetIconLocation(target.c_str(), iconIndex);
  return SUCCEEDED(link->SetArguments(arguments.c_str()));
}

}  // namespace

std::wstring ShortcutFolder(int csidl, const std::wstring& subfolder) {
  std::wstring folder;
  // IsRelativeSubfolder accepts an empty subfolder, which gives the special folder itself;
  // Programs with "Game\Tools" gives "<Programs>\Game\Tools".
  if (!IsRelativeSubfolder(subfolder) || !GetSpecialFolder(csidl, &folder)) return std::wstring();
  return subfolder.empty() ? folder : folder + L"\\" + subfolder;
}

std::wstring GetShortcutPath(const ShortcutSpec& shortcut) {
  if (shortcut.target.empty() || !IsPlainName(shortcut.name)) return std::wstring();
  const std::wstring folder = ShortcutFolder(shortcut.csidl, shortcut.subfolder);
  return folder.empty() ? std::wstring() : folder + L"\\" + shortcut.name + L".lnk";
}

bool CreateShortcut(const ShortcutSpec& shortcut, const std::wstring& arguments, int iconIndex,
                    bool folderIcon) {
  const std::wstring path = GetShortcutPath(shortcut);
  core::CScopedComInit com;
  if (path.empty() || !com.IsReady()) return false;
  ShellLink object;
  if (!MakeShellLink(&object) ||
      !DescribeShortcut(object.link.Get(), shortcut.target, arguments, iconIndex))
    return false;
  const std::wstring folder = core::FolderOf(path);
  ::CreateDirectoryW(folder.c_str(), nullptr);  // one level; an existing folder is fine
  HRESULT result = object.file.Get()->Save(path.c_str(), TRUE);
  // The folder icon goes on the folder that holds the file, which is the special folder itself
  // when no subfolder is given, and only after the save succeeded.
  if (SUCCEEDED(result) && folderIcon) result = SetFolderIcon(folder, shortcut.target, iconIndex);
  return SUCCEEDED(result);
}

bool DeleteShortcut(const ShortcutSpec& shortcut) {
  const std::wstring path = GetShortcutPath(shortcut);
  if (path.empty()) return false;
  ::DeleteFileW(path.c_str());
  // Without a subfolder the shortcut lies in the special folder itself, which is never tidied.
  if (!shortcut.subfolder.empty()) {
    const std::wstring folder = core::FolderOf(path);
    if (TidyShortcutFolder(folder)) ::RemoveDirectoryW(folder.c_str());
  }
  return true;
}

bool DeleteUninstallShortcut(const std::wstring& target, const std::wstring& name,
                             const std::wstring& subfolder, bool allUsers) {
  // The file is found by its name alone; target only has to be non-empty for GetShortcutPath.
  return DeleteShortcut({target, L"Uninstall " + name,
                         allUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS, subfolder});
}

}  // namespace shell
