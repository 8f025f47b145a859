// A shipped theme's dialog on a thread of its own, as in the launcher: the
// thread pumps messages through the dialog's message filter until the
// object ends, while the test drives the real pointer and keys and reads
// the screen.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "skin/form/skin_dialog.h"
#include "skin/skin_form_notify.h"

namespace test {

class DialogThread {
 public:
  // Shows step in the size sizeIndex of the shipped theme, centred, in
  // front and with a white backdrop behind it; notify (may be null, must
  // outlive the object) gets the clicks on the dialog's thread.
  DialogThread(const char* theme, int step, int sizeIndex = 0,
               skin::ISkinFormNotify* notify = nullptr);
  ~DialogThread();
  DialogThread(const DialogThread&) = delete;
  DialogThread& operator=(const DialogThread&) = delete;

  // Null when the dialog could not be shown.
  HWND Window() const { return window_; }
  // For reading only what does not change after the start.
  skin::CDialog* Dialog() { return dialog_; }
  // Runs work on the dialog's thread and waits for it; false when the
  // dialog is gone or did not answer in time.
  bool Run(const std::function<void(skin::CDialog&)>& work);
  // The window with the keyboard focus on the dialog's thread; null when
  // none.
  HWND Focus() const;
  // The control id of that window; 0 when none.
  int FocusedId() const;

 private:
  void Main(const char* theme, int step, int sizeIndex, skin::ISkinFormNotify* notify);
  static LRESULT OnCallback(void* context, UINT message, WPARAM wParam, LPARAM lParam);

  std::thread thread_;
  std::mutex lock_;
  std::condition_variable ready_;
  bool started_ = false;  // guarded by lock_
  std::atomic<DWORD> threadId_{0};
  std::atomic<HWND> window_{nullptr};
  skin::CDialog* dialog_ = nullptr;
};

}  // namespace test
