// The shortcuts the launcher makes itself: those of a portable
// installation (which has no assistant), its uninstall shortcut, and the
// desktop shortcuts of the internal applications.
#include <shlobj.h>

#include <list>

#include "shell/shortcuts.h"
#include "core/text.h"
#include "logic/logic.h"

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
void CLogic::CreatePortableShortcuts() {
  const std::wstring fullName = config_.fullNameWide;
  const std::wstring iconName =
      config_.iconName.empty() ? fullName : core::Utf8ToWide(config_.iconName);
  const std::wstring launcher =
      installFolder_ + L"\\" + core::Utf8ToWide(config_.installer.shortcutFile);
  const std::wstring subfolder =
      config_.installer.iconCreateProgramsFolder ? fullName : std::wstring();
  std::list<AppShortcut> shortcuts = {{iconName, core::Utf8ToWide(config_.installer.shortcutFile)}};
  std::list<update::CCheckerThread::IntAppChange> changes;
  if (checker_.GetIntAppChanges(&changes))
    for (const auto& change : changes)
      if (change.added)
        shortcuts.push_back({update::RecordName(change.record), update::RecordExec(change.record)});

  for (const AppShortcut& app : shortcuts) {
    const std::wstring target = installFolder_ + L"\\" + app.exec;
    if (config_.installer.iconCreateDesktop &&
        !shell::CreateShortcut({target, app.name, CSIDL_DESKTOPDIRECTORY, L""}, L"", kIconIndex,
                               false))
      LogLine(L"Unable to create the desktop shortcut " + app.name);
    if (config_.installer.iconCreatePrograms &&
        !shell::CreateShortcut({target, app.name, CSIDL_PROGRAMS, subfolder}, L"", kIconIndex,
                               !subfolder.empty() && app.name == iconName))
      LogLine(L"Unable to create the programs shortcut " + app.name);
  }
  // The uninstaller finds the installation's shortcuts by the name of the
  // path it is given: the launcher's desktop shortcut.
  const std::wstring uninstallPath =
      shell::GetShortcutPath({launcher, iconName, CSIDL_DESKTOPDIRECTORY, L""});
  if (!shell::CreateShortcut({launcher, L"Uninstall " + fullName, CSIDL_PROGRAMS, subfolder},
                             L"/uninstall \"" + uninstallPath + L"\"", kIconIndex, false))
    LogLine(L"Unable to create the uninstall shortcut");
}

void CLogic::UpdateDesktopIcons(bool withClient) {
  std::list<update::CCheckerThread::IntAppChange> changes;
  checker_.GetIntAppChanges(&changes);
  for (const auto& change : changes) {
    const std::wstring name = update::RecordName(change.record);
    const shell::ShortcutSpec shortcut = {installFolder_ + L"\\" + update::RecordExec(change.record),
                                          name, CSIDL_DESKTOPDIRECTORY, L""};
    if (change.added) {
      LogLine(L"create desctop icon: " + name);
      shell::CreateShortcut(shortcut, L"", kIconIndex, false);
    } else {
      LogLine(L"delete desctop icon: " + name);
      shell::DeleteShortcut(shortcut);
    }
  }
  if (withClient && config_.installer.iconCreateDesktop) {
    const std::wstring launcher =
        installFolder_ + L"\\" + core::Utf8ToWide(config_.installer.shortcutFile);
    shell::CreateShortcut({launcher, config_.fullNameWide, CSIDL_DESKTOPDIRECTORY, L""}, L"",
                          kIconIndex, false);
  }
}

}  // namespace logic
