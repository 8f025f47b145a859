// Removing an installation: the running client, the application and
// launcher shortcuts, the files, the slot and the uninstall entry. Only a
// folder that is an installation is touched: the slots are writable by
// every user, so a slot may name any folder.
#include "assistant/assistant.h"

#include <shlobj.h>

#include "shell/delete_tree.h"
#include "shell/install_guard.h"
#include "shell/shortcuts.h"
#include "shell/special_folders.h"
#include "assistant/uninstall_entry.h"
#include "core/app_list.h"
#include "core/file.h"

namespace assistant {

namespace {

const wchar_t kShortcutExtension[] = L".lnk";

bool EndsWithShortcutExtension(const std::wstring& path) {
  const size_t length = sizeof kShortcutExtension / sizeof kShortcutExtension[0] - 1;
  return path.size() >= length &&
         ::CompareStringOrdinal(path.c_str() + path.size() - length, -1, kShortcutExtension, -1,
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

bool CAssistant::UninstallClient() {
  if (!KillClient()) return Fail(core::CntKillProcess);
  const std::wstring folder = core::FieldText(request_.record.chInstallFolder);
  CInstallSlots slots;
  const int slot =
      slots.Read(core::FieldText(request_.record.chRegPath), CInstallSlots::OpenMode::ExistingOnly)
          ? slots.Find(folder)
          : -1;
  if (slot < 0) {
    Log(L"UninstallClient: '" + folder + L"' holds no installation slot, nothing done");
    return false;
  }
  ReportProgress(0);
  const bool freed = UninstallSlot(slots, slot);
  // A cancelled removal keeps its slot and entry, and so does the rest of
  // the installation.
  if (Cancelled()) return true;
  if (freed)
    DeleteUninstallEntry(UninstallKeyPath(core::FieldText(request_.record.chFullName), slot));
  ReportProgress(100);
  return freed;
}

// Everything but the uninstall entry; true when the slot was freed.
bool CAssistant::UninstallSlot(CInstallSlots& slots, int slot) {
  const std::wstring folder = core::FieldText(request_.record.chInstallFolder);
  if (folder.size() < kShortestInstallFolder) return Fail(core::ShortInstallationPath);
  const shell::FolderVerdict verdict =
      shell::CheckInstallationFolder(folder, core::FieldText(request_.record.chLauncherName));
  if (verdict != shell::FolderVerdict::Accepted) {
    Log(L"UninstallClient: '" + folder + L"' is not an installation: " +
        shell::FolderVerdictName(verdict) + L", nothing deleted");
    return Fail(core::ShortInstallationPath);
  }
  const std::wstring desktopShortcut = ReadDesktopShortcutPath(
      UninstallKeyPath(core::FieldText(request_.record.chFullName), slot));
  DeleteAppShortcuts(core::FolderOf(desktopShortcut), slot);
  SetProgressTotal(2 * shell::CountTree(folder, *this));
  GetRights(true);
  DeleteInstallFolder(folder);
  if (Cancelled()) return false;
  DeleteLauncherShortcuts(desktopShortcut, slot);
  slots.SetFolder(slot, L"");
  slots.Write();
  CInstallSlots check;
  if (check.Read(core::FieldText(request_.record.chRegPath), CInstallSlots::OpenMode::ExistingOnly) &&
      check.Find(folder) >= 0)
    return Fail(core::CntDelInstDirFromReg);
  ReportProgress(99);
  return true;
}

void CAssistant::DeleteAppShortcuts(const std::wstring& desktopFolder, int slot) {
  const std::wstring folder = core::FieldText(request_.record.chInstallFolder);
  const std::wstring fullName = core::FieldText(request_.record.chFullName);
  std::vector<core::AppListRecord> apps;
  if (!core::ReadAppList(folder, &apps))
    Log(L"applist.dat unreadable or damaged, GetLastError() = " + std::to_wstring(::GetLastError()));
  for (const core::AppListRecord& app : apps) {
    const std::wstring name = core::RecordName(app);
    // The list lies in a folder every user may write: a name that is not a
    // plain file name could reach beyond the shortcut folders.
    if (!shell::IsPlainName(name)) continue;
    const std::wstring shown = ShownName(name, slot);
    if (desktopFolder.size() >= kShortestInstallFolder)
      ::DeleteFileW((desktopFolder + L"\\" + shown + kShortcutExtension).c_str());
    const std::wstring target = folder + L"\\" + core::RecordExec(app);
    shell::DeleteShortcut({target, shown, CSIDL_COMMON_STARTMENU, std::wstring()});
    shell::DeleteShortcut({target, shown, CSIDL_COMMON_PROGRAMS, fullName});
  }
}

void CAssistant::DeleteLauncherShortcuts(const std::wstring& desktopShortcut, int slot) {
  const std::wstring target = core::FieldText(request_.record.chInstallFolder) + L"\\" +
                              core::FieldText(request_.record.chLauncherName);
  const std::wstring shown = ShownName(core::FieldText(request_.record.chIconName), slot);
  const std::wstring fullName = core::FieldText(request_.record.chFullName);
  shell::DeleteShortcut({target, shown, CSIDL_COMMON_STARTMENU, std::wstring()});
  shell::DeleteShortcut({target, shown, CSIDL_COMMON_PROGRAMS, fullName});
  shell::DeleteUninstallShortcut(target, shown, fullName, true);
  const bool namedDesktop = desktopShortcut.size() >= kShortestInstallFolder;
  if (namedDesktop && EndsWithShortcutExtension(desktopShortcut))
    ::DeleteFileW(desktopShortcut.c_str());
  // Every other shortcut into the installation, whatever its name: the
  // launcher makes the applications' desktop shortcuts under their plain
  // names, not the slot's shown names, and the player may rename any.
  shell::DeleteInstallationShortcuts(core::FieldText(request_.record.chInstallFolder), fullName,
                                     namedDesktop ? core::FolderOf(desktopShortcut) : L"");
}

bool CAssistant::DeleteInstallFolder(const std::wstring& folder) {
  const std::wstring launcherName = core::FieldText(request_.record.chLauncherName);
  if (folder.size() < kShortestInstallFolder) return true;
  if (shell::CheckInstallationFolder(folder, launcherName) != shell::FolderVerdict::Accepted)
    return Fail(core::ShortInstallationPath);
  const bool listed = shell::DeleteTree(folder, launcherName, *this);
  if (Cancelled()) return true;
  ::DeleteFileW((folder + L"\\" + launcherName).c_str());
  if (listed) ::RemoveDirectoryW(folder.c_str());
  return true;
}

}  // namespace assistant
