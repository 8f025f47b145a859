#include "support/screen_pixels.h"

#include <algorithm>

#include "core/handle.h"

namespace test {
namespace {

enum class Dot { kNone, kBlack, kWhite };

Dot DotAt(const skin::BitmapPixels& pixels, int x, int y) {
  const uint8_t* pixel = &pixels.bytes[(static_cast<size_t>(y) * pixels.width + x) * skin::kBytesPerPixel];
  const bool black = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
  const bool white = pixel[0] == 0xFF && pixel[1] == 0xFF && pixel[2] == 0xFF;
  return black ? Dot::kBlack : white ? Dot::kWhite : Dot::kNone;
}

// The dot at (x, y) starts a run of three alternating dots in the direction
// (dx, dy).
bool StartsDots(const skin::BitmapPixels& pixels, int x, int y, int dx, int dy) {
  if (x + 2 * dx >= pixels.width || y + 2 * dy >= pixels.height) return false;
  const Dot first = DotAt(pixels, x, y);
  const Dot second = DotAt(pixels, x + dx, y + dy);
  return first != Dot::kNone && second != Dot::kNone && first != second &&
         DotAt(pixels, x + 2 * dx, y + 2 * dy) == first;
}

}  // namespace

skin::BitmapPixels ScreenPixels(const RECT& rect) {
  skin::BitmapPixels pixels;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  core::CScopedBitmap picture = skin::CreateSkinBitmap(width, height);
  core::CScopedWindowDC screen(nullptr);
  core::CScopedCreatedDC memory(::CreateCompatibleDC(screen.Get()));
  if (!picture || !memory) return pixels;
  {
    core::CScopedSelectObject selected(memory.Get(), picture.Get());
    ::BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY);
  }
  skin::ReadBitmapPixels(picture.Get(), pixels);
  return pixels;
}

skin::BitmapPixels ScreenPixels(HWND window) {
  RECT rect;
  return ::GetWindowRect(window, &rect) ? ScreenPixels(rect) : skin::BitmapPixels();
}

int DifferingPixels(const skin::BitmapPixels& a, const skin::BitmapPixels& b) {
  if (a.width != b.width || a.height != b.height || a.bytes.size() != b.bytes.size()) return -1;
  int differing = 0;
  for (size_t i = 0; i + skin::kBytesPerPixel <= a.bytes.size(); i += skin::kBytesPerPixel)
    differing += std::equal(a.bytes.begin() + i, a.bytes.begin() + i + 3, b.bytes.begin() + i) ? 0 : 1;
  return differing;
}

int FocusMarkDots(const skin::BitmapPixels& pixels) {
  if (pixels.bytes.size() < static_cast<size_t>(pixels.width) * pixels.height * skin::kBytesPerPixel)
    return 0;
  int dots = 0;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      dots += StartsDots(pixels, x, y, 1, 0) || StartsDots(pixels, x, y, 0, 1) ? 1 : 0;
  return dots;
}

}  // namespace test
