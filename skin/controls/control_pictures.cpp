#include "skin/controls/control_pictures.h"

#include "skin/images/draw_alpha.h"
#include "skin/images/region.h"
#include "skin/images/skin_bitmap.h"
#include "skin/images/skin_image.h"

namespace skin {

bool IsUsableSize(SIZE size) {
  return size.cx >= 1 && size.cy >= 1 && size.cx <= kMaxControlSide &&
         size.cy <= kMaxControlSide;
}

bool LoadControlPicture(const CThemeAttributes& attributes, const char* attribute,
                        core::CScopedBitmap& slot) {
  const tinyxml2::XMLElement* source = attributes.Element();
  if (!source->Attribute(attribute) && attributes.Profile()) source = attributes.Profile();
  return LoadSkinImage(source, attribute, slot);
}

bool LoadControlTexture(const CThemeAttributes& attributes, const char* attribute,
                        SpriteList& sprites) {
  ClearSprites(sprites);
  core::CScopedBitmap texture;
  if (!LoadControlPicture(attributes, attribute, texture)) return false;
  BitmapPixels pixels;
  if (!ReadBitmapPixels(texture.Get(), pixels)) return false;
  if (CutSprites(pixels.bytes.data(), pixels.width, pixels.height,
                 pixels.width * kBytesPerPixel, sprites))
    return true;
  ClearSprites(sprites);
  return false;
}

SIZE PictureSize(HBITMAP bitmap) {
  int width = 0, height = 0;
  GetBitmapSize(bitmap, width, height);
  return {width, height};
}

void DrawPicture(HDC dc, HBITMAP bitmap, int x, int y, uint8_t alpha) {
  const SIZE size = PictureSize(bitmap);
  if (!bitmap || size.cx < 1) return;
  DrawAlpha(dc, bitmap, {x, y, x + size.cx, y + size.cy}, alpha);
}

void DrawPictureLeft(HDC dc, HBITMAP bitmap, int x, int y, int width, uint8_t alpha) {
  const SIZE size = PictureSize(bitmap);
  if (!bitmap || width < 1 || size.cx < 1) return;
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, x, y, x + width, y + size.cy);
  DrawPicture(dc, bitmap, x, y, alpha);
  ::RestoreDC(dc, saved);
}

core::CScopedRegion RegionOfRender(SIZE size, uint8_t threshold,
                                   const std::function<void(HDC)>& draw) {
  if (!IsUsableSize(size)) return {};
  core::CScopedBitmap render = CreateSkinBitmap(size.cx, size.cy);
  core::CScopedCreatedDC dc(::CreateCompatibleDC(nullptr));
  if (!render || !dc) return {};
  {
    core::CScopedSelectObject selection(dc.Get(), render.Get());
    if (!selection.IsValid()) return {};
    draw(dc.Get());
    ::GdiFlush();
  }
  core::CScopedRegion region;
  RegionFromAlpha(render.Get(), threshold, region);
  return region;
}

void PaintWindow(HWND window, const std::function<void(HDC)>& paint) {
  PAINTSTRUCT paintInfo;
  HDC dc = ::BeginPaint(window, &paintInfo);
  if (dc) paint(dc);
  ::EndPaint(window, &paintInfo);
}

bool PaintMessage(HWND window, UINT message, LRESULT* result,
                  const std::function<void(HDC)>& paint) {
  if (message == WM_PAINT) {
    PaintWindow(window, paint);
    *result = 0;
    return true;
  }
  if (message != WM_ERASEBKGND) return false;
  *result = 1;
  return true;
}

void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
  core::CScopedBrush brush(::CreateSolidBrush(colour));
  if (brush) ::FillRect(dc, &rect, brush.Get());
}

}  // namespace skin
