#include "support/input.h"

namespace test {
namespace {

// Time for the display and the target window to take one input.
const int kInputSettleMs = 60;
// Between two typed characters.
const int kTypeSettleMs = 10;

void Send(INPUT input) {
  ::SendInput(1, &input, sizeof(input));
  PumpFor(kInputSettleMs);
}

INPUT MouseInput(DWORD flags, LONG x = 0, LONG y = 0, DWORD data = 0) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  input.mi.dx = x;
  input.mi.dy = y;
  input.mi.mouseData = data;
  return input;
}

INPUT KeyInput(WORD key, DWORD flags) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = flags;
  return input;
}

}  // namespace

void PumpMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void PumpFor(int ms) {
  const DWORD end = ::GetTickCount() + static_cast<DWORD>(ms);
  do {
    PumpMessages();
    ::Sleep(5);
  } while (static_cast<int>(end - ::GetTickCount()) > 0);
  PumpMessages();
}

void MovePointer(POINT screen) {
  const int width = ::GetSystemMetrics(SM_CXSCREEN) - 1;
  const int height = ::GetSystemMetrics(SM_CYSCREEN) - 1;
  Send(MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (screen.x * 65535 + width / 2) / width,
                  (screen.y * 65535 + height / 2) / height));
}

void PressLeft() { Send(MouseInput(MOUSEEVENTF_LEFTDOWN)); }
void ReleaseLeft() { Send(MouseInput(MOUSEEVENTF_LEFTUP)); }

// Press and release go in one call, so the release is queued before any
// repeat timer of the pressed control can fire, however busy the machine.
void ClickAt(POINT screen) {
  MovePointer(screen);
  INPUT click[2] = {MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
  ::SendInput(2, click, sizeof(INPUT));
  PumpFor(kInputSettleMs);
}

void TurnWheel(int notches) {
  Send(MouseInput(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(notches * WHEEL_DELTA)));
}

void PressKey(WORD key) {
  Send(KeyInput(key, 0));
  Send(KeyInput(key, KEYEVENTF_KEYUP));
}

// In one call, so that no other input comes between Shift and the key.
void PressKeyWithShift(WORD key) {
  INPUT keys[] = {KeyInput(VK_SHIFT, 0), KeyInput(key, 0), KeyInput(key, KEYEVENTF_KEYUP),
                  KeyInput(VK_SHIFT, KEYEVENTF_KEYUP)};
  ::SendInput(4, keys, sizeof(INPUT));
  PumpFor(kInputSettleMs);
}

void TypeText(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
      key.type = INPUT_KEYBOARD;
      key.ki.wScan = c;
      key.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    ::SendInput(2, keys, sizeof(INPUT));
    PumpFor(kTypeSettleMs);
  }
}

}  // namespace test
