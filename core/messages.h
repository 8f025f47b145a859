// The window messages of the launcher's dialog (and the two it sends to the
// game client): posted by the worker threads of every layer, so their numbers
// live below all of them.
#pragma once

#include <windows.h>

namespace core {

enum EWindowsMessage : UINT {
  eWindowsMessage_LauncherAssistantInitResult = WM_USER + 1300,
  eWindowsMessage_LauncherAssistantWorkResult = WM_USER + 1301,
  eWindowsMessage_LauncherAssistantNotElevated = WM_USER + 1302,
  eWindowsMessage_ExitRequest = WM_USER + 1500,
  eWindowsMessage_ClientStartTimeout = WM_USER + 1501,
  eWindowsMessage_SilentTask = WM_USER + 1550,
  eWindowsMessage_UnpackThreadResult = WM_USER + 1600,
  eWindowsMessage_CheckThreadResult = WM_USER + 1601,
  eWindowsMessage_UninstallThreadResult = WM_USER + 1602,
  eWindowsMessage_UnpackProgress = WM_USER + 1603,
  eWindowsMessage_UninstallProgress = WM_USER + 1604,
  // To the game client's window.
  eWindowsMessage_ClientDownloadState = WM_USER + 1650,
  eWindowsMessage_ClientTaskResult = WM_USER + 1651,
  eWindowsMessage_DownloadProgress = WM_USER + 1690,
  eWindowsMessage_DownloadComplete = WM_USER + 1691,
  eWindowsMessage_IconTrayCallbackMessage = WM_USER + 1701,
  eWindowsMessage_SilentDownloadOff = WM_USER + 1710,
  eWindowsMessage_QuerySilentDownload = WM_USER + 1711,
  eWindowsMessage_ShowLauncher = WM_USER + 1712,
};

// The range of messages the dialog hands to the launcher logic.
const UINT kFirstLogicMessage = WM_USER + 1300;
const UINT kLastLogicMessage = WM_USER + 1800;

// What an exit request reports as finished (its wParam).
enum ExitReason : WPARAM {
  eExit_RunThread = 0,           // the client start, watched to its end
  eExit_SilentDownload = 1,      // the silent download ended (also the tray's exit)
  eExit_SilentDownloadFinish = 2 // the silent download finished its work
};

// The name of a message of the table ("eWindowsMessage_ExitRequest"), or
// null for any other number.
const wchar_t* MessageName(UINT message);

}  // namespace core
