/*
 * Copies a window's screen rectangle into a skin bitmap through a memory DC, returns the bitmap's
 * raw bytes, and counts the pixels whose first three bytes differ between two such captures.
 */
#include "support/screen_pixels.h"

#include <algorithm>

#include "core/handle.h"
#include "skin/images/skin_bitmap.h"

namespace test {

std::vector<uint8_t> ScreenPixels(HWND window) {
  RECT rect;
  if (!::GetWindowRect(window, &rect)) return {};
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  core::CScopedBitmap picture = skin::CreateSkinBitmap(width, height);
  core::CScopedWindowDC screen(nullptr);
  core::CScopedCreatedDC memory(::CreateCompatibleDC(screen.Get()));
  if (!picture || !memory) return {};
  {
    // The bitmap stays selected only inside this block, so it is deselected again before
    // ReadBitmapPixels reads its bits.
    core::CScopedSelectObject selected(memory.Get(), picture.Get());
    ::BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY);
  }
  skin::BitmapPixels pixels;
  return skin::ReadBitmapPixels(picture.Get(), pixels) ? pixels.bytes : std::vector<uint8_t>();
}

int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return -1;
  int differing = 0;
  // Steps one whole pixel at a time, so trailing bytes that do not fill a pixel are never
  // compared.
  for (size_t i = 0; i + skin::kBytesPerPixel <= a.size(); i += skin::kBytesPerPixel)
    differing += std::equal(a.begin() + i, a.begin() + i + 3, b.begin() + i) ? 0 : 1;
  return differing;
}

}  // namespace test
