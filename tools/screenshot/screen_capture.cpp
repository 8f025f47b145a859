#include "tools/screenshot/screen_capture.h"

#include <cstdint>
#include <vector>

#include "core/handle.h"
#include "tools/screenshot/png_file.h"

namespace screenshot {
namespace {

// Long enough for the window's shape and paint to reach the X server.
const DWORD kSettleMs = 300;
// Where the pointer waits while a picture is taken: a corner of the screen,
// so that no control under it shows its hover look.
const POINT kPointerAway = {0, 0};

void PumpFor(DWORD milliseconds) {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < milliseconds) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(10);
  }
}

// The screen's pixels under rect as B, G, R, unused bytes, rows from the top.
bool CopyScreen(const RECT& rect, std::vector<uint8_t>* bgrx) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  core::CScopedWindowDC screen(nullptr);
  core::CScopedCreatedDC memory(::CreateCompatibleDC(screen.Get()));
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  core::CScopedBitmap section(::CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!section || !bits) return false;
  {
    core::CScopedSelectObject selected(memory.Get(), section.Get());
    if (!::BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY))
      return false;
  }
  ::GdiFlush();
  const auto* pixels = static_cast<const uint8_t*>(bits);
  bgrx->assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  return true;
}

}  // namespace

bool CaptureWindow(HWND window, const std::wstring& path) {
  ::SetCursorPos(kPointerAway.x, kPointerAway.y);
  ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpFor(kSettleMs);
  RECT rect;
  ::GetWindowRect(window, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::vector<uint8_t> bgrx;
  if (width < 1 || height < 1 || !CopyScreen(rect, &bgrx)) return false;
  core::CScopedRegion shape(::CreateRectRgn(0, 0, 0, 0));
  const bool shaped = ::GetWindowRgn(window, shape.Get()) != ERROR;
  std::vector<uint8_t> rgba(bgrx.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = (static_cast<size_t>(y) * width + x) * 4;
      const bool inside = !shaped || ::PtInRegion(shape.Get(), x, y);
      rgba[i] = bgrx[i + 2];
      rgba[i + 1] = bgrx[i + 1];
      rgba[i + 2] = bgrx[i];
      rgba[i + 3] = inside ? 255 : 0;
      if (!inside) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
    }
  }
  return WriteRgbaPng(path, width, height, rgba);
}

}  // namespace screenshot
