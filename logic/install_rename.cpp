// The renaming copy's part of the installation flow: the assistant is asked
// to move and re-register the installation, and once it has, the player's
// shortcuts follow the installation to its new folder, the action is
// recorded there and the launcher starts from it.
#include <shlobj.h>

#include <cwchar>

#include "shell/shortcuts.h"
#include "core/assistant_protocol.h"
#include "core/install_slot_names.h"
#include "core/text.h"
#include "update/actions/changes_file.h"
#include "logic/client_launch.h"
#include "logic/install_flow.h"
#include "logic/install_folder.h"
#include "logic/temporary_copy.h"

namespace logic {
namespace {

const int kIconIndex = 0;
const wchar_t kSkipTestSwitch[] = L" /skiptest";
// How long the renaming waits for the launcher that started it to end.
const DWORD kStarterEndMs = 15000;

}  // namespace

RenameArguments ParseRenameArguments(const std::wstring& arguments) {
  const std::vector<std::wstring> values = core::QuotedValues(arguments, 3);
  RenameArguments parsed = {values[0], values[1], values[2], 0};
  const size_t blank = arguments.rfind(L' ');
  if (blank != std::wstring::npos)
    parsed.id = static_cast<int32_t>(std::wcstol(arguments.c_str() + blank + 1, nullptr, 10));
  return parsed;
}

void CInstallFlow::StartRenaming() {
  Log(L"Process SetLongName Started");
  // The launcher that started this copy is still ending. Until it has, its
  // folder cannot move on Windows, and the launcher started from the new
  // folder afterwards (the same file when only the letter case changes)
  // would take it for a launcher of the installation that still runs, and
  // end at once.
  if (!WaitForProcessesToEnd(context_.InFolder(kLauncherName), kStarterEndMs))
    Log(L"The installation's launcher did not end within " + std::to_wstring(kStarterEndMs) +
        L" ms");
  ClearVirtualStore(context_.installFolder, context_.log);
  n_.assistant->RunAssistant(core::eLauncherCmd_SetLongName);
}

bool CInstallFlow::FinishSetLongName() {
  const RenameArguments rename = ParseRenameArguments(context_.RenameArguments());
  // The player's own shortcuts into the old folder. Those of all users are
  // the assistant's, which has made the new ones already: when only the
  // letter case changes, they lead into this same folder and must stay.
  shell::DeleteInstallationShortcuts(context_.installFolder, rename.oldLongName, L"",
                                     shell::ShortcutOwners::kUserOnly);
  context_.installFolder = rename.newFolder;
  if (context_.runMode.guest) CreatePortableShortcuts();
  else if (context_.config.installer.iconCreateDesktop) CreateRenamedDesktopShortcuts();
  if (rename.id != 0 && !update::RecordAction(context_.installFolder, rename.id))
    Log(L"Unable to record action " + std::to_wstring(rename.id) + L" in changes.dat, error " +
        std::to_wstring(::GetLastError()));
  const std::wstring launcher = context_.InFolder(kLauncherName);
  Log(L"SetLongName - run launcher from: ", false);
  Log(context_.installFolder);
  if (StartTemporaryCopy(launcher, L"\"" + launcher + L"\"" + kSkipTestSwitch)) return true;
  Log(L"Unable to start " + launcher + L", error " + std::to_wstring(::GetLastError()));
  return false;
}

// The desktop shortcuts of the entries the assistant registered: the
// launcher's own and the applications added, named for the new folder's
// slot as the assistant names them.
void CInstallFlow::CreateRenamedDesktopShortcuts() {
  const int slot = FindInstallSlot(context_.config.regPathWide, context_.installFolder);
  std::vector<AssistantApp> entries = {{IconName(), kLauncherName, true}};
  for (const auto& change : n_.update->IntAppChanges())
    if (change.added)
      entries.push_back({update::RecordName(change.record), update::RecordExec(change.record), true});
  for (const AssistantApp& entry : entries) {
    const std::wstring name = core::ShownName(entry.name, slot);
    if (!shell::CreateShortcut({context_.InFolder(entry.exec), name, CSIDL_DESKTOP, L""}, L"",
                               kIconIndex, false))
      Log(L"Unable to create the desktop shortcut " + name);
  }
}

}  // namespace logic
