// The button family: the window's messages, and the hover and pushed looks
// that follow the mouse.
#include <windowsx.h>

#include "skin/controls/skin_button.h"
#include "skin/window/window_object.h"

namespace skin {
namespace {

bool TrackLeave(HWND window, DWORD flags) {
  TRACKMOUSEEVENT track = {};
  track.cbSize = sizeof(track);
  track.dwFlags = flags;
  track.hwndTrack = window;
  return ::TrackMouseEvent(&track) != FALSE;
}

}  // namespace

// Mouse presses of a disabled button are swallowed: the system button
// would otherwise still report a click of a button that looks disabled.
bool CSkinButtonTextCommon::OnMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                      LRESULT* result) {
  switch (message) {
    case window::kReflectBase + WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      *result = TRUE;
      return true;
    case WM_LBUTTONDOWN:
      if (!enabled_) return true;
      OnLButtonDown();
      return false;  // the system button captures the mouse and pushes
    case WM_LBUTTONDBLCLK:
      // The owner-drawn system button would only report a double click:
      // to the player the second press is a click of its own.
      if (!enabled_) return true;
      OnLButtonDown();
      *result = CallSystemProc(WM_LBUTTONDOWN, wParam, lParam);
      return true;
    case WM_LBUTTONUP:
      if (!enabled_) return true;
      OnLButtonUp();
      return false;  // the system button clicks when released over it
    case WM_MOUSEMOVE:
      OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return true;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
      return wParam == VK_SPACE && OnSpaceWhileDisabled(message);
    case WM_KILLFOCUS:
      OnKillFocus();
      return false;
    case WM_SETFOCUS:
      InvalidateButton();
      return false;
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_NCHITTEST:
      *result = OnNcHitTest({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return true;
    case WM_SETTEXT:
      OnSetText(reinterpret_cast<const wchar_t*>(lParam));
      *result = CallSystemProc(message, wParam, reinterpret_cast<LPARAM>(text_.c_str()));
      return true;
    default:
      return false;
  }
}

void CSkinButtonTextCommon::OnLButtonDown() {
  if (hover_ && TrackLeave(Window(), TME_LEAVE | TME_CANCEL)) hover_ = false;
  pressed_ = true;
  InvalidateButton();
}

void CSkinButtonTextCommon::OnLButtonUp() {
  pressed_ = false;
  InvalidateButton();
}

// While pressed the pushed look follows whether the pointer is over the
// button's shape; otherwise the first move starts the hover look.
void CSkinButtonTextCommon::OnMouseMove(POINT point) {
  if (pressed_ && HasCapture()) {
    ::ClientToScreen(Window(), &point);
    const bool over = ::WindowFromPoint(point) == Window();
    const bool pushed = (::SendMessageW(Window(), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    if (over != pushed) {
      ::SendMessageW(Window(), BM_SETSTATE, over ? TRUE : FALSE, 0);
      InvalidateButton();
    }
    return;
  }
  if (!hover_ && TrackLeave(Window(), TME_LEAVE)) {
    hover_ = true;
    InvalidateButton();
  }
}

void CSkinButtonTextCommon::OnMouseLeave() {
  hover_ = false;
  InvalidateButton();
}

// Space pushes and clicks the system button as a mouse press does; a
// button that looks disabled swallows it, and one disabled while Space is
// held lets go of its pushed look.
bool CSkinButtonTextCommon::OnSpaceWhileDisabled(UINT message) {
  if (enabled_) return false;
  if (message == WM_KEYUP) {
    ::SendMessageW(Window(), BM_SETSTATE, FALSE, 0);
    if (HasCapture()) ::ReleaseCapture();
  }
  return true;
}

void CSkinButtonTextCommon::OnKillFocus() {
  if (HasCapture()) ::ReleaseCapture();
  pressed_ = false;
  InvalidateButton();
}

LRESULT CSkinButtonTextCommon::OnNcHitTest(POINT screen) const {
  if (!region) return HTCLIENT;
  ::ScreenToClient(Window(), &screen);
  return ::PtInRegion(region.Get(), screen.x, screen.y) ? HTCLIENT : HTTRANSPARENT;
}

void CSkinButtonTextCommon::OnSetText(const wchar_t* text) {
  text_ = ApplyCaseMode(text ? text : L"", caseMode_);
  if (!region) noRegion_ = true;
  if (noRegion_ || fitsText_) FitToText();
  InvalidateButton();
}

bool CSkinButtonTextCommon::CursorOverButton() const {
  POINT cursor;
  return ::GetCursorPos(&cursor) && ::WindowFromPoint(cursor) == Window();
}

}  // namespace skin
