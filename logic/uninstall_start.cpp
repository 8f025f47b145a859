// The temporary uninstaller: the installed launcher cannot delete its own
// file, so "/uninstall" starts a copy in the temporary folder, which does
// the removal and, at its end, leaves nothing there but what only the next
// start of Windows can delete (the running copy itself).
#include "shell/delete_on_reboot.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/quoted_command.h"
#include "core/text.h"
#include "logic/uninstall_flow.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

const wchar_t kCopyPrefix[] = L"UNS";
const wchar_t kPlaceholderExtension[] = L".tmp";
const wchar_t kCopyExtension[] = L".exe";

std::wstring WithExtension(const std::wstring& path, const wchar_t* extension) {
  const size_t dot = path.rfind(L'.');
  const size_t slash = path.find_last_of(L"\\/");
  const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + extension;
}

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
  std::wstring copy, placeholder;
  if (!CopyTemporaryUninstaller(&copy, &placeholder)) {
    Log(L"Failed to start temporary uninstaller: copy failed, error " +
            std::to_wstring(::GetLastError()));
    n_.view->ShowMessageBoxById(skin::kStrCantCreateUninstallerCopy, kBoxQuit, MB_OK, false);
    return false;
  }
  std::wstring commandLine = core::QuotedCommand(copy, L" " + TemporaryUninstallerArguments());
  Log(L"Command line to run temporary uninstaller: " + commandLine);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const std::wstring folder = core::TemporaryFolder();
  if (!::CreateProcessW(copy.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
    Log(L"Failed to start temporary uninstaller, error " + std::to_wstring(::GetLastError()));
    ::DeleteFileW(copy.c_str());
    ::DeleteFileW(placeholder.c_str());
    n_.view->ShowMessageBoxById(skin::kStrCantStartUninstallerCopy, kBoxQuit, MB_OK, false);
    return false;
  }
  const core::CScopedProcessInformation started(process);
  Log(L"Temporary uninstaller successfully started");
  return true;
}

// The unique name comes with a placeholder file "UNS<n>.tmp", which keeps
// the name taken until the copy deletes it at its end.
bool CUninstallFlow::CopyTemporaryUninstaller(std::wstring* copy, std::wstring* placeholder) {
  const std::wstring folder = core::TemporaryFolder();
  wchar_t unique[MAX_PATH] = L"";
  if (folder.empty() || !::GetTempFileNameW(folder.c_str(), kCopyPrefix, 0, unique)) return false;
  *placeholder = unique;
  *copy = WithExtension(*placeholder, kCopyExtension);
  // An old copy of the same name, waiting for the next start of Windows to
  // go, is replaced.
  ::SetFileAttributesW(copy->c_str(), FILE_ATTRIBUTE_NORMAL);
  if (::CopyFileW(core::ModulePath().c_str(), copy->c_str(), FALSE)) return true;
  const DWORD error = ::GetLastError();
  ::DeleteFileW(placeholder->c_str());
  ::SetLastError(error);
  return false;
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
