/*
 * Makes the renaming copy: the launcher is copied under the prefix below into the temporary
 * folder, both files are registered for deletion at reboot, and the copy is started with the given
 * arguments. If the copy cannot be made or started, the error is logged and false is returned.
 */
#include "logic/rename_copy.h"

#include <windows.h>

#include "core/quoted_command.h"
#include "logic/temporary_copy.h"
#include "shell/delete_on_reboot.h"

namespace logic {
namespace {

const wchar_t kRenameCopyPrefix[] = L"RNM";

}  // namespace

std::wstring RenameCopyCommandLine(const std::wstring& copy, const std::wstring& arguments) {
  // The leading blank keeps the arguments apart from the quoted path.
  return core::QuotedCommand(copy, L" " + arguments);
}

bool CRenameCopy::StartRenameCopy(const std::wstring& arguments) {
  TemporaryCopy made;
  // The system's error code is read right after the failed call, before later calls can change it.
  if (!CopyLauncherToTemporaryFolder(kRenameCopyPrefix, &made)) {
    context_.Log(L"Unable to copy the launcher for the renaming, error " +
                 std::to_wstring(::GetLastError()));
    return false;
  }
  // The copy runs from there until the renaming is done; only the next
  // start of Windows can take it away.
  shell::DeleteOnReboot(made.placeholder, context_.log);
  shell::DeleteOnReboot(made.copy, context_.log);
  const std::wstring commandLine = RenameCopyCommandLine(made.copy, arguments);
  context_.Log(L"Command line to run the renaming: " + commandLine);
  // If the start fails, both files are deleted at once, and the reboot deletion finds nothing
  // left.
  if (!StartTemporaryCopy(made.copy, commandLine)) {
    context_.Log(L"Unable to start the renaming, error " + std::to_wstring(::GetLastError()));
    ::DeleteFileW(made.copy.c_str());
    ::DeleteFileW(made.placeholder.c_str());
    return false;
  }
  return true;
}

}  // namespace logic
