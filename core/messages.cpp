/*
 * Maps each launcher window-message number to the spelling of its enumerator as a wide string, for
 * logs and traces.
 */
#include "core/messages.h"

namespace core {

const wchar_t* MessageName(UINT message) {
// The macro expands to one case that returns the wide literal of its argument's own spelling, so
// LAUNCHER_MESSAGE_NAME(eWindowsMessage_ShowLauncher) yields case eWindowsMessage_ShowLauncher:
// return L"eWindowsMessage_ShowLauncher". The #undef after the switch keeps the macro local to
// this function.
#define LAUNCHER_MESSAGE_NAME(name) \
  case name:                        \
    return L## #name;
  switch (message) {
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_LauncherAssistantInitResult)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_LauncherAssistantWorkResult)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_LauncherAssistantNotElevated)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_ExitRequest)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_ClientStartTimeout)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_SilentTask)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_UnpackThreadResult)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_CheckThreadResult)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_UninstallThreadResult)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_UnpackProgress)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_UninstallProgress)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_ClientDownloadState)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_ClientTaskResult)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_DownloadProgress)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_DownloadComplete)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_IconTrayCallbackMessage)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_SilentDownloadOff)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_QuerySilentDownload)
    LAUNCHER_MESSAGE_NAME(eWindowsMessage_ShowLauncher)
    default:
      // Any number outside the table gets null, such as plain WM_USER or a system message. A
      // caller must check for null before printing the result.
      return nullptr;
  }
#undef LAUNCHER_MESSAGE_NAME
}

}  // namespace core
