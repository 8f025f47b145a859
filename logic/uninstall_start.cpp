// The temporary uninstaller: the installed launcher cannot delete its own
// file, so "/uninstall" starts a copy in the temporary folder, which does
// the removal and, at its end, leaves nothing there but what only the next
// start of Windows can delete (the running copy itself).
#include "shell/delete_on_reboot.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/quoted_command.h"
#include "core/text.h"
#include "logic/temporary_copy.h"
#include "logic/uninstall_flow.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

const wchar_t kCopyPrefix[] = L"UNS";
const wchar_t kPlaceholderExtension[] = L".tmp";

// Whether path is a copy made by StartTemporaryUninstaller: "UNS*.exe"
// directly in the temporary folder.
bool IsTemporaryUninstallerCopy(const std::wstring& path) {
  const std::wstring name = core::FileNameOf(path);
  const size_t prefix = sizeof kCopyPrefix / sizeof kCopyPrefix[0] - 1;
  std::wstring folder = core::TemporaryFolder();
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return !folder.empty() && core::SameTextIgnoringCase(core::FolderOf(path), folder) &&
         name.size() > prefix && core::SameTextIgnoringCase(name.substr(0, prefix), kCopyPrefix) &&
         core::SameTextIgnoringCase(WithExtension(name, kCopyExtension), name);
}

}  // namespace

bool CUninstallFlow::StartTemporaryUninstaller() {
  // The unique name comes with a placeholder file "UNS<n>.tmp", which keeps
  // the name taken until the copy deletes it at its end.
  TemporaryCopy made;
  if (!CopyLauncherToTemporaryFolder(kCopyPrefix, &made)) {
    Log(L"Failed to start temporary uninstaller: copy failed, error " +
            std::to_wstring(::GetLastError()));
    n_.view->ShowMessageBoxById(skin::kStrCantCreateUninstallerCopy, kBoxQuit, MB_OK, false);
    return false;
  }
  const std::wstring commandLine =
      core::QuotedCommand(made.copy, L" " + TemporaryUninstallerArguments());
  Log(L"Command line to run temporary uninstaller: " + commandLine);
  if (!StartTemporaryCopy(made.copy, commandLine)) {
    Log(L"Failed to start temporary uninstaller, error " + std::to_wstring(::GetLastError()));
    ::DeleteFileW(made.copy.c_str());
    ::DeleteFileW(made.placeholder.c_str());
    n_.view->ShowMessageBoxById(skin::kStrCantStartUninstallerCopy, kBoxQuit, MB_OK, false);
    return false;
  }
  Log(L"Temporary uninstaller successfully started");
  return true;
}

// "/ug <quoted uninstall path> <folder>" for a portable installation,
// "/u <folder>" otherwise. A portable installation started without a path
// passes an empty quoted one, so that the folder still starts where the
// copy's reading of the command line expects it.
std::wstring CUninstallFlow::TemporaryUninstallerArguments() const {
  const std::wstring folder = core::ModuleFolder();
  if (!context_.runMode.guest) return L"/u " + folder;
  const std::wstring path = context_.flags.uninstallPath.empty() ? L"\"\"" : context_.flags.uninstallPath;
  return L"/ug " + path + L" " + folder;
}

void CUninstallFlow::RemoveTemporaryUninstallerCopy() {
  if (context_.rc != core::rcUninstallFrom && context_.rc != core::rcUninstallGuest) return;
  const std::wstring self = core::ModulePath();
  if (!IsTemporaryUninstallerCopy(self)) return;
  ::DeleteFileW(WithExtension(self, kPlaceholderExtension).c_str());
  // A running program cannot delete its own file.
  shell::DeleteOnReboot(self, context_.log);
}

}  // namespace logic
