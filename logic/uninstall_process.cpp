// The uninstallation in the temporary uninstaller: the user's confirmation,
// the removal by the assistant or the portable uninstaller thread, and the
// final page with its result.
#include <windows.h>

#include "core/assistant_protocol.h"
#include "core/file.h"
#include "core/text.h"
#include "logic/client_launch.h"
#include "logic/install_folder.h"
#include "logic/uninstall_flow.h"
#include "skin/localisation/current_language.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

// Controls of the uninstaller's pages.
// Pages: the progress and the result, in multi-page and single-page themes.
// Texts.
// The pause after other launchers were ended, so their files are free.
const DWORD kOtherLaunchersGoneMs = 100;
const DWORD kUninstallerStopMs = 1000;
const size_t kShortestFolder = 4;
const wchar_t kLauncherFile[] = L"Launcher.exe";

}  // namespace

CUninstallFlow::CUninstallFlow(LaunchContext& context) : context_(context) {}

void CUninstallFlow::ProcessUninstall() {
  // The button stays until the page changes: a second click does nothing.
  if (stage_ != Stage::kWaiting) return;
  stage_ = Stage::kRemoving;
  n_.view->ShowProgressPage(skin::kStrUninstalling, true);
  const bool guestMode = context_.rc == core::rcUninstallGuest;
  Log(L"Process Uninstall Started in ", false);
  Log(guestMode ? L"Guest mode" : L"Standard mode");
  ClearVirtualStore(context_.installFolder, context_.log);
  const bool othersEnded = n_.client->NotifyOtherLaunchers(true);
  ::Sleep(kOtherLaunchersGoneMs);
  if (!othersEnded) {
    n_.view->ShowMessageBoxById(skin::kStrCantPrepareDestDir, kBoxQuit, MB_OK, false);
    return;
  }
  if (!guestMode) {
    n_.assistant->RunAssistant(core::eLauncherCmd_Uninstall);
    return;
  }
  if (!KillProcesses(context_.installFolder + L"\\" + core::Utf8ToWide(context_.config.clientProcess))) {
    n_.view->ShowMessageBoxById(skin::kStrCantPrepareDestDir, kBoxQuit, MB_OK, false);
    return;
  }
  Log(L"Install Folder: " + context_.installFolder);
  if (context_.installFolder.size() < kShortestFolder || !core::FolderExists(context_.installFolder)) {
    Log(L"Process Uninstall Finished");
    OnUninstallFinished(false);
    return;
  }
  uninstaller_.SetSettings({n_.view->Window(), context_.flags.uninstallPath, context_.installFolder, kLauncherFile,
                            core::Utf8ToWide(context_.config.fullName)});
  if (!uninstaller_.Start()) {
    Log(L"Uninstaller thread not started, error " + std::to_wstring(::GetLastError()));
    OnUninstallFinished(false);
  }
}

void CUninstallFlow::OnUninstallThreadResult(LPARAM failed) {
  Log(L"Uninstaller thread finished .. ", false);
  Log(failed ? L"fail: " + uninstaller_.ErrorText() : L"OK");
  OnUninstallFinished(failed == 0);
}

void CUninstallFlow::OnUninstallProgress(int percent) { n_.view->ShowWorkProgress(percent); }

void CUninstallFlow::OnUninstallFinished(bool success) {
  stage_ = Stage::kFinished;
  n_.view->ShowStep(context_.config.theme.singlePageMode ? skin::kStepSingleUninstallResult : skin::kStepUninstallResult);
  AddUninstallResult(success ? skin::kStrUninstallCompleted : skin::kStrUninstallWithErrors);
}

// One line at the end of the result list.
void CUninstallFlow::AddUninstallResult(int stringId) {
  const std::wstring text = skin::GetString(stringId);
  Log(L"Uninstall result: " + text);
  n_.view->AddListLine(skin::kCtlErrors, text);
}

void CUninstallFlow::OnAssistantUninstalled(uint32_t error) {
  if (error == core::CntKillProcess)
    n_.view->ShowMessageBoxById(skin::kStrCantPrepareDestDir, kBoxQuit, MB_OK, false);
  OnUninstallFinished(error == 0);
}

// Ends at its next item; what it has not deleted stays.
void CUninstallFlow::StopUninstallerThread() {
  uninstaller_.RequestStop();
  if (!uninstaller_.Stop(kUninstallerStopMs))
    Log(L"The uninstaller thread did not end within " + std::to_wstring(kUninstallerStopMs) +
        L" ms");
}

}  // namespace logic
