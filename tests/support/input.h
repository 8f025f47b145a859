// Real input for tests on the virtual display: the pointer and keys driven
// with SendInput, which reaches whatever window is under the pointer, in
// this process or another, and the pumping that lets it arrive.
#pragma once

#include <windows.h>

#include <string>

namespace test {

// Pumps the thread's messages until none is left.
void PumpMessages();
// Waits for the display: pumps the thread's messages for ms milliseconds.
void PumpFor(int ms);

// Real input through SendInput, each followed by a short pump.
void MovePointer(POINT screen);
void PressLeft();
void ReleaseLeft();
void ClickAt(POINT screen);
void TurnWheel(int notches);  // positive: away from the user
void PressKey(WORD key);
// The key pressed and released while Shift is held.
void PressKeyWithShift(WORD key);
// Characters as the keyboard delivers them, whatever the layout.
void TypeText(const std::wstring& text);

}  // namespace test
