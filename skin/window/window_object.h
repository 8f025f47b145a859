// Window objects over system control classes: each control window is made
// from a superclass of its system class ("BUTTON", "STATIC", ...) that this
// layer registers once per process, and whose window procedure finds the
// C++ object of the window and lets it answer a message before the system
// procedure does.
#pragma once

#include <windows.h>

namespace skin::window {

// Messages that a parent sends back to the child that sent them (WM_COMMAND
// becomes kReflectBase + WM_COMMAND, and so on), so that a control handles
// its own notifications.
const UINT kReflectBase = 0x2000;

class CWindowObject {
 public:
  CWindowObject() = default;
  // Destroys the window if it still exists.
  virtual ~CWindowObject();
  CWindowObject(const CWindowObject&) = delete;
  CWindowObject& operator=(const CWindowObject&) = delete;

  // Creates a child window of the superclass of systemClass with the given
  // style and rectangle (parent client pixels). False (detail in
  // GetLastError) when the class cannot be registered, a window exists
  // already or CreateWindowExW fails. The window belongs to this object.
  bool CreateChild(const wchar_t* systemClass, DWORD style, const RECT& rect, HWND parent,
                   int id, HINSTANCE instance);
  void DestroyWindow();
  HWND Window() const { return window_; }

 protected:
  // A message of the window; true when it is handled and *result is the
  // answer, false to let the system class's procedure answer.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The system class's answer to a message.
  LRESULT CallSystemProc(UINT message, WPARAM wParam, LPARAM lParam) const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static CWindowObject* Attach(HWND window);

  HWND window_ = nullptr;
  WNDPROC systemProc_ = nullptr;
  int objectOffset_ = 0;
};

// Sends a notification that parent received from one of its controls back
// to that control (message + kReflectBase). *reflected is false when the
// message names no child window, and the result is then 0.
LRESULT ReflectToChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, bool* reflected);

}  // namespace skin::window
