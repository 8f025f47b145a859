// Creating and registering an installation: its folder, its slot, its
// rights, its uninstall entry and its shortcuts.
#include "assistant/assistant.h"

#include "shell/folder_tree.h"
#include "assistant/uninstall_entry.h"
#include "core/file.h"

namespace assistant {

namespace {

// Files of a portable installation or of a previous one that a registered
// installation must not keep.
const wchar_t* const kStaleFiles[] = {L"guest.dat", L"addpkg.dat", L"applist.dat"};

// A slot naming a folder that is gone or empty frees it.
bool IsStaleSlot(const std::wstring& folder) {
  return folder.size() < kShortestInstallFolder || !core::FolderExists(folder) ||
         shell::IsFolderEmpty(folder);
}

bool CreateFolderWithParents(const std::wstring& folder) {
  if (core::FolderExists(folder)) return true;
  const size_t separator = folder.find_last_of(L"\\/");
  if (separator != std::wstring::npos && separator > 2)
    CreateFolderWithParents(folder.substr(0, separator));
  return ::CreateDirectoryW(folder.c_str(), nullptr) || core::FolderExists(folder);
}

}  // namespace

void CAssistant::TidySlots() {
  CInstallSlots slots;
  if (!slots.Read(core::FieldText(request_.record.chRegPath), CInstallSlots::OpenMode::ExistingOnly))
    return;
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (!slots.Folder(slot).empty() && IsStaleSlot(slots.Folder(slot))) slots.SetFolder(slot, L"");
  slots.Write();
}

bool CAssistant::InstallClient(int slot) {
  Log(L"InstallClient: index = " + std::to_wstring(slot));
  const bool fresh = slot < 0;
  const std::wstring folder = core::FieldText(request_.record.chInstallFolder);
  if (fresh) {
    if (!CreateFolderWithParents(folder)) return Fail(core::CntCreateDir);
    ReportProgress(10);
  }
  CInstallSlots slots;
  if (!slots.Read(core::FieldText(request_.record.chRegPath), CInstallSlots::OpenMode::CreateMissing))
    return Fail(core::CntPutInstDirToReg);
  slot = slots.Find(folder);
  if (slot < 0 && fresh) slot = slots.FirstFree();
  if (slot < 0) return Fail(core::eAssistantError_NoFreeSlot);
  if (fresh) ReportProgress(15);
  if (core::FieldText(request_.record.chFullName).empty()) return Fail(core::EmptyFullNameEx);
  if (!GetRights(false)) return Fail(core::CntSetRights);
  if (fresh) {
    ReportProgress(70);
    for (const wchar_t* file : kStaleFiles) ::DeleteFileW((folder + L"\\" + file).c_str());
  }
  if (!WriteUninstallEntry(request_.record, slot)) return Fail(core::CntCreateUninstallRegPath);
  if (!RecordInstallFolder(slots)) return Fail(core::CntPutInstDirToReg);
  if (fresh) ReportProgress(80);
  UpdateIcons();
  if (fresh) ReportProgress(95);
  return true;
}

// The free slot is the one chosen for the names above: the first whose
// value is too short to be a folder.
bool CAssistant::RecordInstallFolder(CInstallSlots& slots) {
  const std::wstring folder = core::FieldText(request_.record.chInstallFolder);
  if (folder.size() < kShortestInstallFolder) return false;
  if (slots.Find(folder) < 0) {
    const int free = slots.FirstFree();
    if (free < 0) return false;
    slots.SetFolder(free, NormaliseFolder(folder));
    if (!slots.Write()) return false;
  }
  return slots.Find(folder) >= 0;
}

}  // namespace assistant
