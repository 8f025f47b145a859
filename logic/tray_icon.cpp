// The tray icon of the silent download: its tooltip, menu and the balloon
// that tells the player the new version is ready.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>

#include "core/handle.h"
#include "logic/logic.h"
#include "logic/messages.h"
#include "skin/localisation/current_language.h"

namespace logic {
namespace {

const UINT kTrayIconId = 1;
const WORD kTrayIconResource = 101;
// The balloon's notifications (NIN_BALLOONTIMEOUT, NIN_BALLOONUSERCLICK).
const LPARAM kBalloonTimeout = WM_USER + 4;
const LPARAM kBalloonClick = WM_USER + 5;

// Copies text into a fixed field, cut to at most limit characters.
template <size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text, size_t limit = N - 1) {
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

void CLogic::ShowTrayIcon(bool show) {
  if (trayShown_ == show) return;
  LogLine(show ? L"ShowTrayIcon(true);" : L"ShowTrayIcon(false);");
  NOTIFYICONDATAW data = IconData(dialog_.Window());
  if (show) {
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = core::eWindowsMessage_IconTrayCallbackMessage;
    data.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTrayIconResource));
    CopyField(data.szTip, config_.fullNameWide, 255);
    ::Shell_NotifyIconW(NIM_ADD, &data);
  } else {
    ::Shell_NotifyIconW(NIM_DELETE, &data);
  }
  trayShown_ = show;
}

void CLogic::ShowTrayBalloon(bool show) {
  LogLine(show ? L"ShowTrayBalloon(true);" : L"ShowTrayBalloon(false);");
  NOTIFYICONDATAW data = IconData(dialog_.Window());
  if (!show) {
    ::Shell_NotifyIconW(NIM_DELETE, &data);
    trayShown_ = false;
    return;
  }
  data.uFlags = NIF_INFO | NIF_TIP;
  data.dwInfoFlags = NIIF_INFO;
  CopyField(data.szInfo, skin::GetString(15));
  CopyField(data.szInfoTitle, config_.fullNameWide, 127);
  ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void CLogic::SetTrayIconTooltip() {
  if (!trayShown_) return;
  LogLine(L"SetTrayIconTooltip();");
  NOTIFYICONDATAW data = IconData(dialog_.Window());
  data.uFlags = NIF_TIP;
  CopyField(data.szTip, config_.fullNameWide + L": " + statusText_.substr(0, 127));
  ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void CLogic::OnTrayCallback(LPARAM notification) {
  switch (notification) {
    case WM_LBUTTONDOWN:
      ShowLauncherWindow(!windowShown_);
      break;
    case WM_RBUTTONDOWN:
      ShowTrayMenu();
      break;
    case kBalloonTimeout:
    case kBalloonClick:
      LogLine(L"eWindowsMessage_IconTrayCallbackMessage: WM_BALLOONCLICK or WM_BALLOONCLOSE - exit");
      ShowTrayBalloon(false);
      Quit();
      break;
    default:
      break;
  }
}

void CLogic::ShowTrayMenu() {
  core::CScopedMenu owned(::CreatePopupMenu());
  HMENU menu = owned.Get();
  if (!menu) return;
  ::AppendMenuW(menu, MF_STRING, kTrayCommandShow, skin::GetString(windowShown_ ? 11 : 10).c_str());
  // A pause means something to pause: the silent download still running.
  if (silent_ && networkUp_ && !silentDone_)
    ::AppendMenuW(menu, MF_STRING, kTrayCommandPause, skin::GetString(paused_ ? 14 : 13).c_str());
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, kTrayCommandExit, skin::GetString(12).c_str());
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  HWND dialog = dialog_.Window();
  ::SetForegroundWindow(dialog);
  ::TrackPopupMenu(menu, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, dialog, nullptr);
  ::PostMessageW(dialog, WM_NULL, 0, 0);
}

}  // namespace logic
