/*
 * Wraps a modeless Win32 dialog whose procedure finds its owning object through GWLP_USERDATA.
 * That pointer is set when WM_INITDIALOG arrives carrying the object as the creation parameter.
 * Messages in the launcher's private range go to the message callback and are always reported as
 * handled. Timer ticks go to the timer callback, and button clicks and combo selection changes go
 * to the notification target. Destroy and WM_DESTROY both clear the back pointer and the handle.
 */
#include "logic/launcher_dialog.h"

#include "logic/messages.h"

namespace logic {

bool CLauncherDialog::Create(HINSTANCE instance, int templateId) {
  // A second Create while a window exists fails at once and sets ERROR_ALREADY_EXISTS.
  if (window_) {
    ::SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  // WM_INITDIALOG stores the window handle.
  return ::CreateDialogParamW(instance, MAKEINTRESOURCEW(templateId), nullptr, &DialogProc,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

void CLauncherDialog::Destroy() {
  if (!window_) return;
  // Handle and back pointer are cleared before DestroyWindow, so messages sent during destruction
  // (WM_DESTROY among them) find no object and get FALSE.
  HWND window = window_;
  window_ = nullptr;
  ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  ::DestroyWindow(window);
}

bool CLauncherDialog::PreTranslate(MSG* message) {
  // With no window this is false and the caller dispatches the message itself.
  return window_ && ::IsDialogMessageW(window_, message);
}

INT_PTR CALLBACK CLauncherDialog::DialogProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CLauncherDialog*>(lParam);
    // Pointer and handle are stored on WM_INITDIALOG because it is the first message that carries
    // the creation parameter; returning TRUE lets the dialog manager set the default focus.
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
    return TRUE;
  }
  // Messages arriving before WM_INITDIALOG or after Destroy read a zero here and fall to default
  // handling.
  auto* self = reinterpret_cast<CLauncherDialog*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  LRESULT result = 0;
  if (!self || !self->OnMessage(message, wParam, lParam, &result)) return FALSE;
  ::SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}

bool CLauncherDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The range is inclusive at both ends.
  if (message >= core::kFirstLogicMessage && message <= core::kLastLogicMessage) {
    *result = messageCallback_ ? messageCallback_(messageContext_, message, wParam, lParam) : 0;
    return true;
  }
  switch (message) {
    case WM_TIMER:
      // False when no callback is set or the callback declines the id, so default processing runs.
      return timerCallback_ && timerCallback_(timerContext_, wParam);
    case WM_COMMAND: {
      if (!notify_) return false;
      const WORD code = HIWORD(wParam);
      if (code == BN_CLICKED) {
        const int id = LOWORD(wParam);
        // Enter and Escape arrive as IDOK and IDCANCEL; both are turned into the close button's
        // id.
        notify_->OnBtnClicked(id == IDOK || id == IDCANCEL ? skin::kCloseButtonId : id);
        return true;
      }
      if (code == CBN_SELCHANGE) {
        // The whole wParam is passed, so the receiver gets both the control id and the
        // notification code.
        notify_->OnCBNSelChange(wParam);
        return true;
      }
      return false;
    }
    case WM_DESTROY:
      ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      // False so the dialog manager still does its default WM_DESTROY work.
      return false;
    default:
      return false;
  }
}

}  // namespace logic
