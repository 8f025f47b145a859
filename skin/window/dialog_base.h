// The base of our modeless dialogs: creation from a template (of the
// resources or an empty one made in memory), a dialog procedure that
// reaches the C++ object, and the message filter the thread's message loop
// calls so that the dialog gets its keyboard navigation.
#pragma once

#include <windows.h>

namespace skin::window {

class CDialogBase {
 public:
  CDialogBase() = default;
  // Destroys the dialog if it still exists.
  virtual ~CDialogBase();
  CDialogBase(const CDialogBase&) = delete;
  CDialogBase& operator=(const CDialogBase&) = delete;

  // Creates the dialog from the template templateId of instance, hidden.
  // initParam reaches OnInitDialog. False (detail in GetLastError) when a
  // dialog exists already, the template is missing or OnInitDialog refused
  // (the half-made window is destroyed then).
  bool Create(HINSTANCE instance, int templateId, HWND parent, LPARAM initParam);
  // The same from an empty template made in memory (a popup without
  // controls): for tools and tests that have no dialog resource.
  bool CreateEmpty(HINSTANCE instance, HWND parent, LPARAM initParam);
  void Destroy();
  HWND Window() const { return window_; }

  // The message filter of the thread's loop: true when the dialog used the
  // message up (keyboard navigation), so it must not be dispatched. The
  // dialog's own keyboard handling goes first, then the system's.
  bool PreTranslateMessage(MSG* message);

 protected:
  // WM_INITDIALOG; false makes Create fail.
  virtual bool OnInitDialog(LPARAM initParam) = 0;
  // A message of the dialog; true when handled with *result as the answer,
  // false to leave it to the default dialog procedure.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
  // A message of the thread's loop before the system's dialog keyboard
  // handling sees it; true when the dialog used it up.
  virtual bool PreTranslateKeyboard(const MSG& message) {
    (void)message;
    return false;
  }

 private:
  struct InitData;
  bool Finish(HWND made, const InitData& data);
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
};

}  // namespace skin::window
