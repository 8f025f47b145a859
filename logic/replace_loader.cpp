// The launcher's self-replacement: a new launcher arrives as
// "Launcher.tmp.exe", which is started with "/restart", copies itself over
// "Launcher.exe" and starts that; the new "Launcher.exe" deletes the copy.
#include "core/config/executable_crc.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/quoted_command.h"
#include "core/text.h"
#include "logic/logic.h"

namespace logic {
namespace {

const wchar_t kTempName[] = L"Launcher.tmp.exe";
const wchar_t kLauncherName[] = L"Launcher.exe";
const int kCopyTries = 101;
const DWORD kCopyPauseMs = 250;
// The copy that started this launcher may still be ending.
const int kDeleteTries = 20;
const int kCantStartUpdatedLauncher = 94;

}  // namespace

// True when this launcher must not go on: it was the temporary copy, which
// handed over to the new "Launcher.exe" (or failed to).
bool CLogic::replaceLoader() {
  LogLine(L"replaceLoader()");
  LogLine(L"Install Folder  " + installFolder_);
  const std::wstring exe = core::ModulePath();
  const std::wstring folder = core::FolderOf(exe);
  const std::wstring temp = folder + L"\\" + kTempName;
  if (!core::SameTextIgnoringCase(core::FileNameOf(exe), kTempName)) {
    if (core::FileExists(temp)) {
      LogLine(std::wstring(L"delete ") + kTempName);
      for (int i = 0; i < kDeleteTries && !::DeleteFileW(temp.c_str()); ++i) ::Sleep(kCopyPauseMs);
    }
    return false;
  }

  LogLine(L"Runned temp copy of launcher");
  ShowWaitingPage(1);
  LogLine(std::wstring(L"Copy ") + kTempName + L" to " + kLauncherName);
  const std::wstring target = folder + L"\\" + kLauncherName;
  bool copied = false;
  for (int i = 0; i < kCopyTries && !copied; ++i) {
    if (i > 0) {
      LogLine(L" .. copy failed, waiting 0.25 second and try again");
      ::Sleep(kCopyPauseMs);
    }
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    copied = ::CopyFileW(exe.c_str(), target.c_str(), FALSE) != FALSE;
  }
  if (!copied) {
    LogLine(L"Copy failed, exit");
    ShowMessageBoxById(kCantStartUpdatedLauncher, 0, MB_OK, true);
    return true;
  }
  LogLine(std::wstring(L"Create process ") + kLauncherName + L" from " + kTempName);
  std::wstring command = core::QuotedCommand(target, fast_ ? L" /fast" : L"");
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(target.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
    ShowMessageBoxById(kCantStartUpdatedLauncher, 0, MB_OK, true);
    return true;
  }
  const core::CScopedProcessInformation started(process);
  LogLine(L"Process started succesful");
  Quit();
  return true;
}

}  // namespace logic
