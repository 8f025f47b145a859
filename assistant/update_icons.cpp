// The shortcuts of an installation's applications in the all-users Start
// menu and Programs folder, added and removed as the launcher lists them.
#include "assistant/assistant.h"

#include <shlobj.h>

#include "shell/shortcuts.h"

namespace assistant {

bool CAssistant::UpdateIcons() {
  const core::AssistantRecord& record = request_.record;
  const std::wstring folder = core::FieldText(record.chInstallFolder);
  CInstallSlots slots;
  // Only an installation already recorded in a slot gets shortcuts; a missing slot list or an
  // unknown folder returns false before any shortcut is touched.
  if (!slots.Read(core::FieldText(record.chRegPath), CInstallSlots::OpenMode::ExistingOnly))
    return false;
  const int slot = slots.Find(folder);
  if (slot < 0) return false;
  const std::wstring fullName = core::FieldText(record.chFullName);
  const std::wstring iconName = core::FieldText(record.chIconName);
  for (const core::AssistantIconEntry& icon : request_.icons) {
    const std::wstring name = core::FieldText(icon.Name);
    const std::wstring target = folder + L"\\" + core::FieldText(icon.Exec);
    // Any action other than kIconAdd deletes the shortcut.
    const bool add = icon.Action == core::kIconAdd;
    // The slot's shown name keeps the shortcuts of installations in different slots apart.
    const shell::ShortcutSpec startMenu = {target, ShownName(name, slot), CSIDL_COMMON_STARTMENU,
                                           std::wstring()};
    const shell::ShortcutSpec programs = {target, ShownName(name, slot), CSIDL_COMMON_PROGRAMS,
                                          fullName};
    if (record.bIconStartMenu) {
      if (add) shell::CreateShortcut(startMenu, std::wstring(), 0, false);
      else shell::DeleteShortcut(startMenu);
    }
    if (record.bIconPrograms) {
      // Only the icon whose name equals the record's icon name gets the last argument true, and
      // only when bIconProgramsFolder is set.
      const bool folderIcon = record.bIconProgramsFolder && name == iconName;
      if (add) shell::CreateShortcut(programs, std::wstring(), 0, folderIcon);
      else shell::DeleteShortcut(programs);
    }
  }
  // True even if single shortcuts fail: the results of CreateShortcut and DeleteShortcut are not
  // checked.
  return true;
}

}  // namespace assistant
