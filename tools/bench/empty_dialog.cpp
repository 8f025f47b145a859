// The plain program the first-paint benchmark compares the launcher with:
// an empty modeless dialog of the launcher's waiting-page size, shown and
// painted, then a message loop until it is closed.
#include <windows.h>

namespace {

// An empty popup template: no controls, no menu, default class, no title.
struct EmptyTemplate {
  DLGTEMPLATE header;
  WORD menu;
  WORD windowClass;
  WORD title;
};

INT_PTR CALLBACK DialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  EmptyTemplate empty = {};
  empty.header.style = WS_POPUP | WS_SYSMENU;
  HWND dialog = ::CreateDialogIndirectParamW(instance, &empty.header, nullptr, &DialogProc, 0);
  if (!dialog) return 1;
  ::SetWindowPos(dialog, nullptr, 0, 0, 452, 240, SWP_NOMOVE | SWP_NOZORDER);
  ::ShowWindow(dialog, SW_SHOWDEFAULT);
  ::UpdateWindow(dialog);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (::IsDialogMessageW(dialog, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
