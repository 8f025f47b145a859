// The keyboard focus mark of the skinned controls: a dotted outline of
// alternating dark and light pixels, so that it shows on whatever picture a
// theme draws under it and needs no picture of its own. A control shows it
// while it has the keyboard focus and its dialog does not hide focus marks
// (the skinned dialog hides them until the keyboard is used).
#pragma once

#include <windows.h>

namespace skin {

// How far inside a pictured control its focus mark runs.
const int kFocusMarkInset = 3;

// True when window has the keyboard focus and its parent does not answer
// WM_QUERYUISTATE with UISF_HIDEFOCUS.
bool WantsFocusMark(HWND window);

// Draws the one-pixel dotted outline inset pixels inside rect; nothing
// when that leaves no room.
void DrawFocusMark(HDC dc, const RECT& rect, int inset);

}  // namespace skin
