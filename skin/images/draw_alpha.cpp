/*
 * Draws premultiplied skin bitmaps through AlphaBlend, which is looked up in msimg32.dll on first
 * use. DrawAlpha selects the bitmap into a memory DC compatible with the target and stretches all
 * of it onto the destination rectangle.
 */
#include "skin/images/draw_alpha.h"

#include "core/handle.h"
#include "skin/images/skin_bitmap.h"

namespace skin {
namespace {

using AlphaBlendFunction = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int,
                                         BLENDFUNCTION);

// Resolved on the first draw and kept: the library is never freed.
AlphaBlendFunction AlphaBlendProc() {
  // A function-local static is initialised once, even when several threads draw, so the library is
  // loaded at most once.
  static const AlphaBlendFunction proc = [] {
    HMODULE library = ::LoadLibraryW(L"msimg32.dll");
    return library ? reinterpret_cast<AlphaBlendFunction>(
                         reinterpret_cast<void*>(::GetProcAddress(library, "AlphaBlend")))
                   : nullptr;
  }();
  return proc;
}

}  // namespace

bool DrawAlpha(HDC target, HBITMAP bitmap, const RECT& destination, uint8_t constantAlpha) {
  const AlphaBlendFunction alphaBlend = AlphaBlendProc();
  int width = 0, height = 0;
  if (!alphaBlend || !GetBitmapSize(bitmap, width, height) || width < 1 || height < 1) return false;
  core::CScopedCreatedDC memory(::CreateCompatibleDC(target));
  core::CScopedSelectObject selection(memory.Get(), bitmap);
  if (!selection.IsValid()) return false;
  // AC_SRC_ALPHA makes AlphaBlend use each pixel's alpha and expect premultiplied colour.
  // constantAlpha 255 leaves only the per-pixel alpha; 128 halves every pixel's coverage.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
  return alphaBlend(target, destination.left, destination.top,
                    destination.right - destination.left, destination.bottom - destination.top,
                    memory.Get(), 0, 0, width, height, blend) != FALSE;
}

}  // namespace skin
