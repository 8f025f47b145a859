/*
 * Draws the keyboard focus mark as a one-pixel frame painted with an 8 by 8 checkerboard brush of
 * black and white 32-bit pixels. WantsFocusMark decides whether to draw it. DrawFocusMark makes a
 * new brush for each call and frees it when the call returns.
 */
#include "skin/controls/focus_mark.h"

#include "core/handle.h"

namespace skin {
namespace {

// The dots alternate along every edge, so one of the two colours differs
// from any background.
const DWORD kDarkDot = 0x00000000;
const DWORD kLightDot = 0x00FFFFFF;
const int kPatternSide = 8;
// The smallest outline that still reads as a frame.
const int kSmallestMark = 4;

// CreateDIBPatternBrushPt takes a packed DIB, with the header followed at once by the pixels, so
// both sit in one struct.
struct PatternBits {
  BITMAPINFOHEADER header;
  DWORD pixels[kPatternSide * kPatternSide];
};

core::CScopedBrush MakeDotBrush() {
  PatternBits bits = {};
  bits.header.biSize = sizeof(bits.header);
  bits.header.biWidth = kPatternSide;
  bits.header.biHeight = kPatternSide;
  bits.header.biPlanes = 1;
  bits.header.biBitCount = 32;
  bits.header.biCompression = BI_RGB;
  for (int y = 0; y < kPatternSide; ++y)
    for (int x = 0; x < kPatternSide; ++x)
      bits.pixels[y * kPatternSide + x] = (x + y) % 2 ? kLightDot : kDarkDot;
  return core::CScopedBrush(::CreateDIBPatternBrushPt(&bits, DIB_RGB_COLORS));
}

}  // namespace

bool WantsFocusMark(HWND window) {
  if (!window || ::GetFocus() != window) return false;
  HWND parent = ::GetParent(window);
  // A window without a parent reads as state 0, so it shows the mark whenever it has the focus.
  const LRESULT state = parent ? ::SendMessageW(parent, WM_QUERYUISTATE, 0, 0) : 0;
  return (state & UISF_HIDEFOCUS) == 0;
}

void DrawFocusMark(HDC dc, const RECT& rect, int inset) {
  RECT mark = rect;
  ::InflateRect(&mark, -inset, -inset);
  // Example: a 10-pixel-wide rect with inset 3 leaves 4 pixels and is framed; with inset 4 it
  // leaves 2 and nothing is drawn.
  if (mark.right - mark.left < kSmallestMark || mark.bottom - mark.top < kSmallestMark) return;
  core::CScopedBrush dots = MakeDotBrush();
  if (dots) ::FrameRect(dc, &mark, dots.Get());
}

}  // namespace skin
