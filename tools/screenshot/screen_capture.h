// Captures a shown window from the screen into a PNG file, with the pixels
// outside the window's region transparent.
#pragma once

#include <windows.h>

#include <string>

namespace screenshot {

// Moves the pointer off the window, shows the window on top, lets it
// paint, copies its rectangle from the screen and writes it to path. False when the window has no size or the file
// cannot be written.
bool CaptureWindow(HWND window, const std::wstring& path);

}  // namespace screenshot
