// Renaming an installation: its folder moved to the new full name beside
// it, its slot and uninstall entry taken over or registered anew, its old
// shortcuts removed. The folder move is the point of no return: every
// refusal comes before it and leaves the installation where it was.
#include "assistant/assistant.h"

#include "shell/folder_tree.h"
#include "shell/install_guard.h"
#include "shell/shortcuts.h"
#include "shell/special_folders.h"
#include "assistant/rename_request.h"
#include "assistant/uninstall_entry.h"
#include "core/file.h"
#include "core/text.h"

namespace assistant {

namespace {

const int kMoveAttempts = 10;
const DWORD kMoveRetryMs = 250;
const int kBeforeMovePercent = 10;
const size_t kShortestCutFolder = 3;
const wchar_t kGuestFile[] = L"\\guest.dat";

}  // namespace

bool CAssistant::SetLongName() {
  const std::wstring arguments = core::FieldText(request_.record.chTemp);
  Log(L"SetLongName - begin");
  Log(arguments);
  const std::wstring source = core::FieldText(request_.record.chInstallFolder);
  const bool portable = core::FileExists(source + kGuestFile);
  const RenameRequest rename = ParseRenameArguments(arguments);
  const std::wstring cut = CutFolder(source);
  ReportProgress(kBeforeMovePercent);
  LogRename(rename, cut);
  if (!core::SameTextIgnoringCase(source, rename.destination) &&
      !MoveInstallation(source, rename.destination, cut))
    return Fail(core::CntCreateDir);
  // The installation is in its new folder from here on: what fails below
  // is logged and the renaming goes on.
  const int index = portable ? -1 : ReleaseOldRegistration(rename, source);
  ReportProgress(80);
  Log(L"deleteAllShortcut");
  // Whatever starts something in the old folder leads nowhere now: the
  // launcher's shortcuts, the uninstall shortcut and the applications',
  // also those an older portable installer put into the Programs menu
  // itself.
  shell::DeleteInstallationShortcuts(source, rename.oldLongName, L"");
  ReportProgress(90);
  core::SetField(request_.record.chInstallFolder, rename.destination);
  if (!portable) InstallClient(index);
  ReportProgress(100);
  Log(L"SetLongName - end");
  return true;
}

void CAssistant::LogRename(const RenameRequest& rename, const std::wstring& cut) {
  const core::AssistantRecord& r = request_.record;
  Log(std::wstring());
  Log(L"sInstallFolderSrc = " + core::FieldText(r.chInstallFolder));
  Log(L"sInstallFolderDst = " + rename.destination);
  Log(L"sOldShortName = " + rename.oldShortName);
  Log(L"sNewShortName = " + core::FieldText(r.chShortName));
  Log(L"sOldLongName = " + rename.oldLongName);
  Log(L"sNewLongName = " + core::FieldText(r.chFullName));
  Log(L"sOldRegPath = " + rename.oldRegPath);
  Log(L"sNewRegPath = " + core::FieldText(r.chRegPath));
  Log(L"sOldIconName = " + rename.oldIconName);
  Log(L"sNewIconName = " + core::FieldText(r.chIconName));
  Log(L"sCutInstallFolder = " + cut);
  Log(std::wstring());
}

// The checks, a destination cleared when it is an installation's leftover,
// then the move. False when the installation stays where it is.
bool CAssistant::MoveInstallation(const std::wstring& source, const std::wstring& destination,
                                  const std::wstring& cut) {
  if (cut.size() < kShortestCutFolder) {
    Log(L"SetLongName: no parent folder in '" + source + L"', GetLastError() = " +
        std::to_wstring(::GetLastError()));
    return false;
  }
  // The launcher that asks runs without rights: only an installation may
  // move, and only to a folder of its own beside it that fits the record.
  const shell::FolderVerdict verdict =
      shell::CheckInstallationFolder(source, core::FieldText(request_.record.chLauncherName));
  if (verdict != shell::FolderVerdict::Accepted) {
    Log(L"SetLongName: refused '" + source + L"': " + shell::FolderVerdictName(verdict));
    return false;
  }
  core::AssistantRecord check = {};
  if (!IsSiblingFolder(cut, destination) || !core::SetField(check.chInstallFolder, destination)) {
    Log(L"SetLongName: refused '" + destination + L"': not a folder beside '" + source + L"'");
    return false;
  }
  if (!ClearDestination(destination)) return false;
  bool moved = false;
  for (int attempt = 1; attempt <= kMoveAttempts && !moved; ++attempt) {
    moved = ::MoveFileW(source.c_str(), destination.c_str()) != FALSE;
    if (!moved) ::Sleep(kMoveRetryMs);
    ReportProgress(kBeforeMovePercent + attempt);
  }
  Log(L"MoveFiles from \"" + source + L"\" to \"" + destination + L"\" result " +
      (moved ? L"ok" : L"fail"));
  return moved;
}

// A folder of the new name may be what an earlier installation left; it
// goes then. Anything else in it may be the player's: the renaming stops.
bool CAssistant::ClearDestination(const std::wstring& destination) {
  if (!core::PathExists(destination)) return true;
  if (!core::FolderExists(destination) || !HoldsOnlyInstallationLeftovers(destination)) {
    Log(L"SetLongName: '" + destination + L"' exists and holds more than a leftover installation");
    return false;
  }
  shell::RemoveFolderTree(destination);
  if (!core::PathExists(destination)) return true;
  Log(L"SetLongName: '" + destination + L"' cannot be removed, GetLastError() = " +
      std::to_wstring(::GetLastError()));
  return false;
}

// The slot the new folder is registered in again, or -1 for a free one.
int CAssistant::ReleaseOldRegistration(const RenameRequest& rename, const std::wstring& source) {
  if (!rename.oldRegPath.empty()) {
    ForgetOldRegistration(rename, source);
    return -1;
  }
  Log(L"RenameInstallDirectoryes: index = -1");
  // The registry path stays: the source's slot under it becomes the new
  // folder's, and its entry goes so that none names the old folder.
  CInstallSlots slots;
  if (!slots.Read(core::FieldText(request_.record.chRegPath), CInstallSlots::OpenMode::ExistingOnly))
    return -1;
  const int slot = slots.Find(source);
  if (slot < 0) return -1;
  DeleteOldUninstallEntry(rename.oldLongName, slot);
  slots.SetFolder(slot, NormaliseFolder(rename.destination));
  if (!slots.Write()) return -1;
  Log(L"RenameInstallDirectoryes: index = " + std::to_wstring(slot));
  return slot;
}

// The old registry path's slot of the source is emptied and its uninstall
// entry removed; the new folder is registered as a new installation.
void CAssistant::ForgetOldRegistration(const RenameRequest& rename, const std::wstring& source) {
  CInstallSlots slots;
  const bool read = slots.Read(rename.oldRegPath, CInstallSlots::OpenMode::ExistingOnly);
  const int slot = read ? slots.Find(source) : -1;
  if (slot >= 0) DeleteOldUninstallEntry(rename.oldLongName, slot);
  Log(L"DeleteInstallDirectoryes: " + source);
  if (slot < 0) return;
  slots.SetFolder(slot, L"");
  slots.Write();
}

void CAssistant::DeleteOldUninstallEntry(const std::wstring& oldLongName, int slot) {
  Log(L"delete old uninstall information");
  // A name with a separator would reach another key under Uninstall.
  if (!shell::IsPlainName(oldLongName)) return;
  const std::wstring keyPath = UninstallKeyPath(oldLongName, slot);
  Log(L"SHDeleteKey: " + keyPath);
  DeleteUninstallEntry(keyPath);
}

}  // namespace assistant
