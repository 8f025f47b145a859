// CLogic::OnUserMessage and CLogic::OnTimer: each message the dialog hands
// over goes to the flow it belongs to.
#include "core/assistant_protocol.h"
#include "logic/logic.h"
#include "logic/messages.h"
#include "skin/localisation/string_numbers.h"

namespace logic {

// Routes each message to the member that owns its flow: exit, tray, silent-download and
// client-start messages go to client_; unpack and check results and progress go to update_;
// download messages go to network_; assistant results go to assistant_; uninstall messages go to
// uninstall_. The return value is 0 for every message, handled or not.
LRESULT CLogic::OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case core::eWindowsMessage_ExitRequest: client_.OnExitRequest(wParam); break;
    case core::eWindowsMessage_UnpackThreadResult: update_.OnUnpackResult(lParam); break;
    case core::eWindowsMessage_CheckThreadResult: update_.OnCheckResult(wParam, lParam); break;
    case core::eWindowsMessage_UnpackProgress:
      // Progress arrives in lParam and is cut to 32 bits before it reaches update_.
      update_.OnUnpackProgress(static_cast<uint32_t>(lParam));
      break;
    case core::eWindowsMessage_ClientStartTimeout: client_.OnClientStartTimeout(); break;
    case core::eWindowsMessage_SilentTask: client_.OnSilentTask(wParam, lParam); break;
    case core::eWindowsMessage_IconTrayCallbackMessage: client_.OnTrayCallback(lParam); break;
    case core::eWindowsMessage_SilentDownloadOff: client_.SetSilentDownload(false); break;
    case core::eWindowsMessage_QuerySilentDownload: client_.AnswerSilentDownload(); break;
    case core::eWindowsMessage_ShowLauncher: client_.OnShowLauncher(); break;
    case core::eWindowsMessage_DownloadComplete: network_.OnDownloadComplete(lParam); break;
    case core::eWindowsMessage_DownloadProgress: network_.OnDownloadProgress(wParam, lParam); break;
    case core::eWindowsMessage_LauncherAssistantInitResult:
      assistant_.OnInitResult(wParam, lParam);
      break;
    case core::eWindowsMessage_LauncherAssistantWorkResult:
      OnAssistantWorkResult(wParam, lParam);
      break;
    // The name is logged, and a Retry/Cancel box of kind kBoxAssistantRetry lets
    // CMessageBox::OnRetry run the pending assistant command again.
    case core::eWindowsMessage_LauncherAssistantNotElevated:
      context_.Log(std::wstring(L"OnUserMessage: ") + core::MessageName(message));
      pages_.ShowMessageBoxById(skin::kStrAssistantNoUac, kBoxAssistantRetry, MB_RETRYCANCEL, false);
      break;
    case core::eWindowsMessage_UninstallThreadResult:
      uninstall_.OnUninstallThreadResult(lParam);
      break;
    case core::eWindowsMessage_UninstallProgress:
      uninstall_.OnUninstallProgress(static_cast<int>(lParam));
      break;
    // run() posts this before the dialog shows; BeginWork ignores any repeat.
    case kMessageBeginWork: BeginWork(); break;
    default:
      // The messages to the game client and numbers outside the table.
      break;
  }
  return 0;
}

// True for the dialog's own timer ids and false for any other, so the caller can pass those on.
// The four retry timers are killed before use, so each fires once, and nothing is retried once
// quitting_ is set. The replace timers are not killed here; each tick goes to update_.
bool CLogic::OnTimer(UINT_PTR id) {
  switch (id) {
    case kTimerClientUpdateData:
    case kTimerLicense:
    case kTimerManifest:
    case kTimerFile:
      ::KillTimer(dialog_.Window(), id);
      if (quitting_) return true;
      if (id == kTimerClientUpdateData) serverChange_.OnClientUpdateDataTimer();
      else update_.OnRetryTimer(id);
      return true;
    case kTimerReplaceCopy:
    case kTimerReplaceDelete:
      update_.OnReplaceTimer(id);
      return true;
    case kTimerRateRefresh:
      // The rate timer also keeps running; its ticks are ignored while quitting.
      if (!quitting_) update_.OnRateTimer();
      return true;
    default:
      return false;
  }
}

void CLogic::OnAssistantWorkResult(WPARAM wParam, LPARAM lParam) {
  // Only a result the assistant recognises reaches OnAssistantCommandDone.
  const CAssistantClient::WorkResult result = assistant_.OnWorkResult(wParam, lParam);
  if (result.known) OnAssistantCommandDone(result.command, result.error);
}

// Where each command's flow goes on; one case per command.
void CLogic::OnAssistantCommandDone(uint32_t command, uint32_t error) {
  // Any command not listed is ignored. A failed runtime install or a refusal of rights ends the
  // run through a kBoxQuit box. KillProcess quits whatever the error, and SetLongName quits only
  // after finishing successfully.
  switch (command) {
    case core::eLauncherCmd_Install:
      install_.OnAssistantInstalled(error);
      break;
    case core::eLauncherCmd_InstallKB:
      if (error) pages_.ShowMessageBoxById(skin::kStrKbInstallFailed, kBoxQuit, MB_OK, false);
      else messageBox_.ContinueAfterRuntime();
      break;
    case core::eLauncherCmd_Uninstall:
      uninstall_.OnAssistantUninstalled(error);
      break;
    case core::eLauncherCmd_GetRights:
      if (error) pages_.ShowMessageBoxById(skin::kStrNoRights, kBoxQuit, MB_OK, false);
      else StartWork();
      break;
    case core::eLauncherCmd_IconUpdate:
      // The all-users shortcuts may be stale, the download goes on anyway.
      if (!error) install_.UpdateDesktopIcons(false);
      update_.StartDownload();
      break;
    case core::eLauncherCmd_KillProcess:
      Quit();
      break;
    case core::eLauncherCmd_SetLongName:
      if (error) {
        pages_.ShowMessageBoxById(skin::kStrCantPrepareDestDir, kBoxQuit, MB_OK, false);
      } else {
        install_.FinishSetLongName();
        Quit();
      }
      break;
  }
}

}  // namespace logic
