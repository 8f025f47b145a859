// What a window shows on the virtual display, read back from the screen: for
// tests that check a look (a check mark, a focus mark) of a window of their
// own or of another process.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace test {

// The screen pixels of window's rectangle, row by row (B, G, R and a fourth
// byte); empty when they cannot be read.
std::vector<uint8_t> ScreenPixels(HWND window);

// Pixels whose colour differs (the fourth byte aside); -1 for pictures of
// other sizes.
int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace test
