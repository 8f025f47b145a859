// CLogic::OnUserMessage and CLogic::OnTimer: what the dialog hands over.
#include "logic/logic.h"
#include "logic/messages.h"

namespace logic {

LRESULT CLogic::DialogMessage(void* context, UINT message, WPARAM wParam, LPARAM lParam) {
  return static_cast<CLogic*>(context)->OnUserMessage(message, wParam, lParam);
}

bool CLogic::DialogTimer(void* context, UINT_PTR id) {
  return static_cast<CLogic*>(context)->OnTimer(id);
}

LRESULT CLogic::OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const wchar_t* name = core::MessageName(message);
  switch (message) {
    case core::eWindowsMessage_ExitRequest:
      OnExitRequest(wParam);
      return 0;

    case core::eWindowsMessage_UnpackThreadResult:
      OnUnpackResult(lParam);
      return 0;

    case core::eWindowsMessage_CheckThreadResult:
      // wParam is the checker's own document, valid while it is idle.
      OnCheckResult(wParam, lParam);
      return 0;

    case core::eWindowsMessage_UnpackProgress:
      UpdateProgress(static_cast<uint32_t>(lParam));
      return 0;

    case core::eWindowsMessage_ClientStartTimeout:
      OnClientStartTimeout();
      return 0;

    case core::eWindowsMessage_SilentTask:
      OnSilentTask(wParam, lParam);
      return 0;

    case core::eWindowsMessage_IconTrayCallbackMessage:
      OnTrayCallback(lParam);
      return 0;

    case core::eWindowsMessage_SilentDownloadOff:
      SetSilentDownload(false);
      return 0;

    case core::eWindowsMessage_QuerySilentDownload:
      AnswerSilentDownload();
      return 0;

    case core::eWindowsMessage_ShowLauncher:
      ShowTrayIcon(false);
      ShowLauncherWindow(true);
      return 0;

    case core::eWindowsMessage_DownloadComplete:
      OnDownloadComplete(lParam);
      return 0;

    case core::eWindowsMessage_DownloadProgress:
      OnDownloadProgress(wParam, lParam);
      return 0;

    case core::eWindowsMessage_LauncherAssistantInitResult:
      OnAssistantInitResult(wParam, lParam);
      return 0;

    case core::eWindowsMessage_LauncherAssistantWorkResult:
      OnAssistantWorkResult(wParam, lParam);
      return 0;

    case core::eWindowsMessage_LauncherAssistantNotElevated:
      LogLine(std::wstring(L"OnUserMessage: ") + name);
      ShowMessageBoxById(106, 0, 0, true);
      return 0;

    case core::eWindowsMessage_UninstallThreadResult:
      OnUninstallThreadResult(lParam);
      return 0;

    case core::eWindowsMessage_UninstallProgress:
      OnUninstallProgress(static_cast<int>(lParam));
      return 0;

    default:
      // The messages to the game client and numbers outside the table.
      return 0;
  }
}

void CLogic::OnExitRequest(WPARAM reason) {
  switch (reason) {
    case core::eExit_RunThread:
      LogLine(L"Exit .. runThread");
      clientRunDone_ = true;
      clientStarting_ = false;
      break;
    case core::eExit_SilentDownload:
      LogLine(L"Exit .. silentDownload");
      silentDone_ = true;
      break;
    case core::eExit_SilentDownloadFinish:
      LogLine(L"Exit .. silentDownload_finish");
      silentFinished_ = true;
      silentDone_ = true;
      break;
    default:
      break;
  }
  if (!startedByClient_ && !silent_) {
    Quit();
    return;
  }
  // Started by the client or downloading silently: both the client start
  // and the silent download must be over.
  if (!clientRunDone_ || !silentDone_) return;
  if (silent_ && silentFinished_) ShowTrayBalloon(true);
  else Quit();
}

bool CLogic::OnTimer(UINT_PTR id) {
  if (id < kTimerClientUpdateData || id > kTimerFile) return false;
  ::KillTimer(dialog_.Window(), id);
  if (quitting_) return true;
  switch (id) {
    case kTimerClientUpdateData:
      Placeholder(L"OnTimer: retry of the client update data");
      break;
    case kTimerLicense:
      Placeholder(L"OnTimer: retry of the licence text");
      break;
    case kTimerManifest:
    case kTimerFile:
      OnRetryTimer(id);
      break;
  }
  return true;
}

}  // namespace logic
