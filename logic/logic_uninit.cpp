// CLogic::Quit and CLogic::uninit: the end of the launcher.
#include "logic/logic.h"
#include "logic/messages.h"

namespace logic {

void CLogic::Quit() {
  quitting_ = true;
  stopSilentTasks_ = true;
  if (!assistant_.CopyPath().empty()) {
    LogLine(L"Deleting launcher assistant from temp");
    DeleteAssistantCopy();
  }
  LogLine(L"PostQuitMessage(0)");
  ::PostQuitMessage(0);
  stopLoop_ = true;
  ShowTrayIcon(false);
}

// The assistant's copy, its log and the files of the same name with the
// extensions ".tmp", ".exe" and ".log".
void CLogic::DeleteAssistantCopy() {
  const std::wstring copy = assistant_.CopyPath();
  const size_t slash = copy.find_last_of(L"\\/");
  const size_t dot = copy.rfind(L'.');
  const std::wstring stem =
      dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? copy
                                                                               : copy.substr(0, dot);
  for (const std::wstring& file :
       {copy, copy + L".log", stem + L".tmp", stem + L".exe", stem + L".log"})
    ::DeleteFileW(file.c_str());
  assistant_.ForgetCopy();
}

void CLogic::uninit() {
  LogBlankLine();
  LogLine(L"--- Start Uninit ---");
  LogBlankLine();

  StoreClientUpdateData();

  if (runMode_.mode == core::rmDownload) {
    LogLine(L"Send finish to client");
    // Posting to no window would land in this thread's own queue.
    if (clientWindow_)
      ::PostMessageW(clientWindow_, core::eWindowsMessage_ClientTaskResult, 0, 2);
  }

  if (runMode_.guest && runMode_.mode == core::rmUninstaller) {
    LogLine(L"Stop uninstaller thread");
    StopUninstallerThread();
  } else {
    LogLine(L"Stop checker & unpaker threads");
    StopUpdateThreads();
  }

  if (networkUp_) {
    StopNetwork();
    networkUp_ = false;
  }

  LogBlankLine();
  fonts_.UninitFonts(log_);
  LogBlankLine();
  fonts_.DeleteFontFolder(log_);
  LogBlankLine();
  LogLine(L"--- Uninit finished ---");
  LogBlankLine();
  languages_.Release();
  RemoveTemporaryUninstallerCopy();
}

}  // namespace logic
