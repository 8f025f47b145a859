// The uninstallation in the temporary uninstaller: the user's confirmation,
// the removal by the assistant or the portable uninstaller thread, and the
// final page with its result.
#include <windows.h>
#include <commctrl.h>

#include "core/assistant_protocol.h"
#include "core/file.h"
#include "core/text.h"
#include "logic/logic.h"
#include "skin/controls/control_interfaces.h"
#include "skin/localisation/current_language.h"

namespace logic {
namespace {

// Controls of the uninstaller's pages.
const int kUninstallButtonId = 12395;
const int kCancelUninstallButtonId = 12396;
const int kResultListId = 12403;
const int kProgressBarId = 12408;
const int kSinglePageProgressBarId = 12360;
// Pages: the progress and the result, in multi-page and single-page themes.
const int kProgressStep = 9;
const int kSinglePageProgressStep = 4;
const int kResultStep = 7;
const int kSinglePageResultStep = 3;
// Texts.
const int kStringCompleted = 100;
const int kStringCompletedWithErrors = 99;
const int kStringCantPrepareFolder = 108;
// The pause after other launchers were ended, so their files are free.
const DWORD kOtherLaunchersGoneMs = 100;
const DWORD kUninstallerStopMs = 1000;
const size_t kShortestFolder = 4;
const wchar_t kLauncherFile[] = L"Launcher.exe";

}  // namespace

// The route from the uninstaller page's buttons until the page wiring
// takes them over (kept by whoever merges that wiring).
bool CLogic::OnUninstallButton(int controlId) {
  if (runMode_.mode != core::rmUninstaller) return false;
  if (controlId == kUninstallButtonId) {
    LogLine(L"ID_BTN_UNINSTALL");
    ProcessUninstall();
    return true;
  }
  if (controlId == kCancelUninstallButtonId) {
    LogLine(L"ID_BTN_CANCEL_UNINSTALL");
    Quit();
    return true;
  }
  return false;
}

void CLogic::ProcessUninstall() {
  // The button stays until the page changes: a second click does nothing.
  if (uninstallStarted_) return;
  uninstallStarted_ = true;
  ShowStep(config_.theme.singlePageMode ? kSinglePageProgressStep : kProgressStep);
  const bool guestMode = rc_ == core::rcUninstallGuest;
  LogLine(L"Process Uninstall Started in ", false);
  LogLine(guestMode ? L"Guest mode" : L"Standard mode");
  ClearVirtualStore();
  const bool othersEnded = NotifyOtherLaunchers(true);
  ::Sleep(kOtherLaunchersGoneMs);
  if (!othersEnded) {
    ShowMessageBoxById(kStringCantPrepareFolder, 0, MB_OK, true);
    return;
  }
  if (!guestMode) {
    RunAssistant(core::eLauncherCmd_Uninstall);
    return;
  }
  ShowTrayIcon(false);
  if (!KillProcessesByPath(installFolder_ + L"\\" + core::Utf8ToWide(config_.clientProcess))) {
    ShowMessageBoxById(kStringCantPrepareFolder, 0, MB_OK, true);
    return;
  }
  LogLine(L"Install Folder: " + installFolder_);
  if (installFolder_.size() < kShortestFolder || !core::FolderExists(installFolder_)) {
    LogLine(L"Process Uninstall Finished");
    OnUninstallFinished(false);
    return;
  }
  uninstaller_.SetSettings({dialog_.Window(), uninstallPath_, installFolder_, kLauncherFile,
                            core::Utf8ToWide(config_.fullName)});
  if (!uninstaller_.Start()) {
    LogLine(L"Uninstaller thread not started, error " + std::to_wstring(::GetLastError()));
    OnUninstallFinished(false);
  }
}

void CLogic::OnUninstallThreadResult(LPARAM failed) {
  LogLine(L"Uninstaller thread finished .. ", false);
  LogLine(failed ? L"fail: " + uninstaller_.ErrorText() : L"OK");
  OnUninstallFinished(failed == 0);
}

// The pages' progress display: the bar of the progress page.
void CLogic::OnUninstallProgress(int percent) {
  const int bar = config_.theme.singlePageMode ? kSinglePageProgressBarId : kProgressBarId;
  if (auto* progress = skin::AsControl<skin::ISkinProgress>(dialog_.GetControlById(bar)))
    progress->SetPos(percent);
}

void CLogic::OnUninstallFinished(bool success) {
  ShowStep(config_.theme.singlePageMode ? kSinglePageResultStep : kResultStep);
  AddUninstallResult(success ? kStringCompleted : kStringCompletedWithErrors);
}

// One line at the end of the result list.
void CLogic::AddUninstallResult(int stringId) {
  std::wstring text = skin::GetString(stringId);
  LogLine(L"Uninstall result: " + text);
  skin::ISkinable* list = dialog_.GetControlById(kResultListId);
  HWND window = list ? list->GetWindow() : nullptr;
  if (!window) return;
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.iItem = static_cast<int>(::SendMessageW(window, LVM_GETITEMCOUNT, 0, 0)) + 1;
  item.pszText = &text[0];
  ::SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// Ends at its next item; what it has not deleted stays.
void CLogic::StopUninstallerThread() {
  uninstaller_.RequestStop();
  uninstaller_.Stop(kUninstallerStopMs);
}

}  // namespace logic
