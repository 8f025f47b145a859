// The launcher's top-level window: a modeless dialog made from the dialog
// template of the resources. Messages of the launcher logic and timer ticks
// go to callbacks registered before Create; button clicks and selection
// changes go to the notification target.
#pragma once

#include <windows.h>

#include "skin/skin_form_notify.h"

namespace logic {

class CLauncherDialog {
 public:
  // A message from WM_USER + 1300 to WM_USER + 1800.
  using MessageCallback = LRESULT (*)(void* context, UINT message, WPARAM wParam, LPARAM lParam);
  // A WM_TIMER tick; true when the callback handled the timer.
  using TimerCallback = bool (*)(void* context, UINT_PTR id);

  CLauncherDialog() = default;
  ~CLauncherDialog() { Destroy(); }
  CLauncherDialog(const CLauncherDialog&) = delete;
  CLauncherDialog& operator=(const CLauncherDialog&) = delete;

  void SetMessageCallback(MessageCallback callback, void* context) {
    messageCallback_ = callback;
    messageContext_ = context;
  }
  void SetTimerCallback(TimerCallback callback, void* context) {
    timerCallback_ = callback;
    timerContext_ = context;
  }
  void SetNotify(skin::ISkinFormNotify* notify) { notify_ = notify; }

  // Creates the dialog, hidden and without a parent, from the template
  // templateId of instance. False (detail in GetLastError) when it could
  // not be made or one exists already.
  bool Create(HINSTANCE instance, int templateId);
  void Destroy();
  HWND Window() const { return window_; }

  // The dialog's keyboard handling for a message of the thread's loop; true
  // when the message was used up.
  bool PreTranslate(MSG* message);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  HWND window_ = nullptr;
  MessageCallback messageCallback_ = nullptr;
  void* messageContext_ = nullptr;
  TimerCallback timerCallback_ = nullptr;
  void* timerContext_ = nullptr;
  skin::ISkinFormNotify* notify_ = nullptr;
};

}  // namespace logic
