// The tray icon of the silent download: its tooltip, menu and the balloon
// that tells the player the new version is ready.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>

#include "core/handle.h"
#include "logic/client_session.h"
#include "logic/messages.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

// Every call builds its data through IconData with this id, so modify and delete reach the icon
// that was added.
const UINT kTrayIconId = 1;
const WORD kTrayIconResource = 101;
// The balloon's notifications (NIN_BALLOONTIMEOUT, NIN_BALLOONUSERCLICK).
const LPARAM kBalloonTimeout = WM_USER + 4;
const LPARAM kBalloonClick = WM_USER + 5;

// Copies text into a fixed field, cut to at most limit characters.
template <size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text, size_t limit = N - 1) {
  // The count is capped at N-1 so the terminator fits: szTip holds 128 characters, so
  // ShowTrayIcon's limit of 255 becomes 127, and szInfoTitle's limit of 127 becomes 63.
  const size_t count = std::min(std::min(limit, N - 1), text.size());
  text.copy(field, count);
  field[count] = L'\0';
}

NOTIFYICONDATAW IconData(HWND dialog) {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof data;
  data.hWnd = dialog;
  data.uID = kTrayIconId;
  return data;
}

}  // namespace

void CClientSession::ShowTrayIcon(bool show) {
  // Returns early when the state already matches, so the icon is never added twice or deleted when
  // absent.
  if (trayShown_ == show) return;
  Log(show ? L"ShowTrayIcon(true);" : L"ShowTrayIcon(false);");
  NOTIFYICONDATAW data = IconData(n_.view->Window());
  if (show) {
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = core::eWindowsMessage_IconTrayCallbackMessage;
    data.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTrayIconResource));
    CopyField(data.szTip, context_.config.fullNameWide, 255);
    ::Shell_NotifyIconW(NIM_ADD, &data);
  } else {
    ::Shell_NotifyIconW(NIM_DELETE, &data);
  }
  trayShown_ = show;
}

void CClientSession::ShowTrayBalloon(bool show) {
  Log(show ? L"ShowTrayBalloon(true);" : L"ShowTrayBalloon(false);");
  NOTIFYICONDATAW data = IconData(n_.view->Window());
  // Hiding the balloon removes the whole icon and records that it is gone.
  if (!show) {
    ::Shell_NotifyIconW(NIM_DELETE, &data);
    trayShown_ = false;
    return;
  }
  data.uFlags = NIF_INFO | NIF_TIP;
  data.dwInfoFlags = NIIF_INFO;
  CopyField(data.szInfo, skin::GetString(skin::kStrBackgroundDownloadDone));
  CopyField(data.szInfoTitle, context_.config.fullNameWide, 127);
  ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void CClientSession::SetStatusText(const std::wstring& text) {
  statusText_ = text;
  // The text is kept even without an icon; the tooltip is changed only while the icon is shown.
  if (!trayShown_) return;
  Log(L"SetTrayIconTooltip();");
  NOTIFYICONDATAW data = IconData(n_.view->Window());
  data.uFlags = NIF_TIP;
  // The status is cut to 127 characters and the whole tooltip to 127 again, so a long full name
  // leaves less room for the status.
  CopyField(data.szTip, context_.config.fullNameWide + L": " + statusText_.substr(0, 127));
  ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void CClientSession::OnTrayCallback(LPARAM notification) {
  switch (notification) {
    case WM_LBUTTONDOWN:
      // A left click toggles the window according to windowShown_.
      ShowLauncherWindow(!windowShown_);
      break;
    case WM_RBUTTONDOWN:
      ShowTrayMenu();
      break;
    // When the balloon is clicked or times out, the icon is removed and the launcher quits.
    case kBalloonTimeout:
    case kBalloonClick:
      Log(L"eWindowsMessage_IconTrayCallbackMessage: WM_BALLOONCLICK or WM_BALLOONCLOSE - exit");
      ShowTrayBalloon(false);
      n_.launcher->Quit();
      break;
    default:
      break;
  }
}

void CClientSession::ShowTrayMenu() {
  core::CScopedMenu owned(::CreatePopupMenu());
  HMENU menu = owned.Get();
  if (!menu) return;
  ::AppendMenuW(menu, MF_STRING, kTrayCommandShow, skin::GetString(windowShown_ ? skin::kStrTrayHide : skin::kStrTrayShow).c_str());
  // A pause means something to pause: the silent download still running.
  if (silent_ && silentProgress_ == SilentProgress::kRunning)
    ::AppendMenuW(menu, MF_STRING, kTrayCommandPause, skin::GetString(paused_ ? skin::kStrTrayContinue : skin::kStrTrayPause).c_str());
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, kTrayCommandExit, skin::GetString(skin::kStrTrayExit).c_str());
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  // Making the dialog the foreground window before TrackPopupMenu, and posting WM_NULL after it,
  // lets the menu close when the player clicks elsewhere. The chosen command reaches the dialog as
  // WM_COMMAND with its kTrayCommand id.
  HWND dialog = n_.view->Window();
  ::SetForegroundWindow(dialog);
  ::TrackPopupMenu(menu, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, dialog, nullptr);
  ::PostMessageW(dialog, WM_NULL, 0, 0);
}

}  // namespace logic
