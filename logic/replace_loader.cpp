// The launcher's self-replacement: a new launcher arrives as
// "Launcher.tmp.exe", which is started with "/restart", copies itself over
// "Launcher.exe" and starts that; the new "Launcher.exe" deletes the copy.
// Both wait for the other process's file on a timer, so the window stays
// responsive while they do.
#include "core/config/executable_crc.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/quoted_command.h"
#include "core/text.h"
#include "logic/client_launch.h"
#include "logic/messages.h"
#include "logic/update_run.h"
#include "skin/form/waiting_kinds.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

const wchar_t kTempName[] = L"Launcher.tmp.exe";
const wchar_t kLauncherName[] = L"Launcher.exe";
// About 25 s for the copy, 5 s for the deletion, 250 ms apart.
const int kCopyTries = 101;
const int kDeleteTries = 20;
// The copy that started this launcher ends right after; at the latest at
// the exit this launcher waits that long for it before deleting its file.
const DWORD kCopyEndWaitMs = 5000;

std::wstring SiblingOfModule(const wchar_t* name) {
  return core::FolderOf(core::ModulePath()) + L"\\" + name;
}

}  // namespace

// Once per process, before the first work starts.
bool CUpdateRun::ReplaceLauncherIfNeeded() {
  if (replacement_ != Replacement::kUnchecked) return false;
  replacement_ = Replacement::kChecked;
  return ReplaceLoader();
}

// True when this launcher must not go on: it is the temporary copy, which
// hands over to the new "Launcher.exe" (or fails to, with the box).
bool CUpdateRun::ReplaceLoader() {
  Log(L"replaceLoader()");
  Log(L"Install Folder  " + context_.installFolder);
  const std::wstring exe = core::ModulePath();
  if (!core::SameTextIgnoringCase(core::FileNameOf(exe), kTempName)) {
    if (core::FileExists(SiblingOfModule(kTempName))) {
      Log(std::wstring(L"delete ") + kTempName);
      replaceTries_ = 0;
      replacement_ = Replacement::kDeletePending;
      OnReplaceTimer(kTimerReplaceDelete);
    }
    return false;
  }
  Log(L"Runned temp copy of launcher");
  n_.view->ShowWaitingPage(skin::kWaitRestarting);
  Log(std::wstring(L"Copy ") + kTempName + L" to " + kLauncherName);
  replaceTries_ = 0;
  OnReplaceTimer(kTimerReplaceCopy);
  return true;
}

// One try of the copy or the deletion; the next one follows on the timer.
void CUpdateRun::OnReplaceTimer(UINT_PTR id) {
  HWND window = n_.view->Window();
  if (window) ::KillTimer(window, id);
  ++replaceTries_;
  if (id == kTimerReplaceDelete) {
    if (replacement_ != Replacement::kDeletePending) return;
    if (::DeleteFileW(SiblingOfModule(kTempName).c_str())) {
      replacement_ = Replacement::kChecked;
      return;
    }
    if (replaceTries_ >= kDeleteTries) return;
  } else {
    const std::wstring target = SiblingOfModule(kLauncherName);
    if (core::CopyFileContent(core::ModulePath(), target)) {
      StartReplacedLauncher();
      return;
    }
    if (replaceTries_ >= kCopyTries) {
      Log(L"Copy failed, exit");
      n_.view->ShowMessageBoxById(skin::kStrCantStartUpdatedLauncher, kBoxQuit, MB_OK, false);
      return;
    }
    Log(L" .. copy failed, waiting 0.25 second and try again");
  }
  if (window) ::SetTimer(window, id, kReplaceRetryMs, nullptr);
}

// A launcher that ends before its timer could delete the copy waits for
// the copy's process (bounded) and deletes it then.
void CUpdateRun::FinishReplacement() {
  if (replacement_ != Replacement::kDeletePending) return;
  const std::wstring copy = SiblingOfModule(kTempName);
  if (!WaitForProcessesToEnd(copy, kCopyEndWaitMs))
    Log(std::wstring(kTempName) + L" still runs after " + std::to_wstring(kCopyEndWaitMs) +
        L" ms");
  if (::DeleteFileW(copy.c_str())) {
    replacement_ = Replacement::kChecked;
    return;
  }
  Log(std::wstring(L"delete ") + kTempName + L" failed, error " +
      std::to_wstring(::GetLastError()));
}

void CUpdateRun::StartReplacedLauncher() {
  Log(std::wstring(L"Create process ") + kLauncherName + L" from " + kTempName);
  const std::wstring target = SiblingOfModule(kLauncherName);
  std::wstring command = core::QuotedCommand(target, context_.flags.fast ? L" /fast" : L"");
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(target.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        core::FolderOf(target).c_str(), &startup, &process)) {
    n_.view->ShowMessageBoxById(skin::kStrCantStartUpdatedLauncher, kBoxQuit, MB_OK, false);
    return;
  }
  const core::CScopedProcessInformation started(process);
  Log(L"Process started succesful");
  n_.launcher->Quit();
}

}  // namespace logic
