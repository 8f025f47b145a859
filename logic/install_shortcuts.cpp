// The shortcuts the launcher makes itself: those of a portable
// installation (which has no assistant), its uninstall shortcut, and the
// desktop shortcuts of the internal applications.
#include <shlobj.h>

#include <list>

#include "shell/shortcuts.h"
#include "core/assistant_protocol.h"
#include "core/install_slot_names.h"
#include "core/text.h"
#include "logic/install_flow.h"
#include "logic/install_folder.h"

namespace logic {
namespace {

const int kIconIndex = 0;

struct AppShortcut {
  std::wstring name;
  std::wstring exec;  // relative to the installation folder
};

}  // namespace

// The launcher's own shortcuts name the configured icon name, or the full
// name when there is none.
std::wstring CInstallFlow::IconName() const {
  return context_.config.iconName.empty() ? context_.config.fullNameWide
                                          : core::Utf8ToWide(context_.config.iconName);
}

std::wstring CInstallFlow::LauncherPath() const {
  return context_.installFolder + L"\\" + core::Utf8ToWide(context_.config.installer.shortcutFile);
}

void CInstallFlow::CreatePortableShortcuts() {
  const std::wstring fullName = context_.config.fullNameWide;
  const std::wstring iconName = IconName();
  const std::wstring launcher = LauncherPath();
  const std::wstring subfolder =
      context_.config.installer.iconCreateProgramsFolder ? fullName : std::wstring();
  std::list<AppShortcut> shortcuts = {{iconName, core::Utf8ToWide(context_.config.installer.shortcutFile)}};
  for (const auto& change : n_.update->IntAppChanges())
      if (change.added)
        shortcuts.push_back({update::RecordName(change.record), update::RecordExec(change.record)});

  for (const AppShortcut& app : shortcuts) {
    const std::wstring target = context_.installFolder + L"\\" + app.exec;
    if (context_.config.installer.iconCreateDesktop &&
        !shell::CreateShortcut({target, app.name, CSIDL_DESKTOPDIRECTORY, L""}, L"", kIconIndex,
                               false))
      Log(L"Unable to create the desktop shortcut " + app.name);
    if (context_.config.installer.iconCreatePrograms &&
        !shell::CreateShortcut({target, app.name, CSIDL_PROGRAMS, subfolder}, L"", kIconIndex,
                               !subfolder.empty() && app.name == iconName))
      Log(L"Unable to create the programs shortcut " + app.name);
  }
  // The uninstaller finds the installation's shortcuts by the name of the
  // path it is given: the launcher's desktop shortcut.
  const std::wstring uninstallPath =
      shell::GetShortcutPath({launcher, iconName, CSIDL_DESKTOPDIRECTORY, L""});
  if (!shell::CreateShortcut({launcher, L"Uninstall " + fullName, CSIDL_PROGRAMS, subfolder},
                             L"/uninstall \"" + uninstallPath + L"\"", kIconIndex, false))
    Log(L"Unable to create the uninstall shortcut");
}

// The assistant makes the all-users shortcuts of a standard installation;
// the desktop shortcut is the player's own, made where and as the uninstall
// entry names it (the shown name of the installation's slot), so that the
// removal finds it.
void CInstallFlow::CreateDesktopShortcut() {
  if (!context_.config.installer.iconCreateDesktop) return;
  const std::vector<std::wstring> slots = ReadInstallSlots(context_.config.regPathWide);
  int slot = -1;
  for (size_t i = 0; i < slots.size() && slot < 0; ++i)
    if (core::SameTextIgnoringCase(slots[i], context_.installFolder)) slot = static_cast<int>(i);
  const std::wstring name = core::ShownName(IconName(), slot);
  if (!shell::CreateShortcut({LauncherPath(), name, CSIDL_DESKTOPDIRECTORY, L""}, L"", kIconIndex,
                             false))
    Log(L"Unable to create the desktop shortcut " + name);
}

void CInstallFlow::UpdateDesktopIcons(bool withClient) {
  for (const auto& change : n_.update->IntAppChanges()) {
    const std::wstring name = update::RecordName(change.record);
    const shell::ShortcutSpec shortcut = {context_.installFolder + L"\\" + update::RecordExec(change.record),
                                          name, CSIDL_DESKTOPDIRECTORY, L""};
    if (change.added) {
      Log(L"create desctop icon: " + name);
      shell::CreateShortcut(shortcut, L"", kIconIndex, false);
    } else {
      Log(L"delete desctop icon: " + name);
      shell::DeleteShortcut(shortcut);
    }
  }
  if (withClient && context_.config.installer.iconCreateDesktop)
    shell::CreateShortcut(
        {LauncherPath(), context_.config.fullNameWide, CSIDL_DESKTOPDIRECTORY, L""}, L"",
        kIconIndex, false);
}

}  // namespace logic
