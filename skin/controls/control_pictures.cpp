/*
 * Loads a control's pictures and cut textures from its theme element, or from its profile when the
 * element lacks the attribute, and reuses the current picture cache when there is one. A texture
 * is cut into sprites once per key, and each control then makes its own bitmaps from them. Regions
 * come from the alpha of a fresh render and are cached under key, size and threshold.
 */
#include "skin/controls/control_pictures.h"

#include <string>
#include <utility>

#include "skin/images/draw_alpha.h"
#include "skin/images/picture_cache.h"
#include "skin/images/region.h"
#include "skin/images/skin_bitmap.h"
#include "skin/images/skin_image.h"

namespace skin {

// Both sides must lie in 1..kMaxControlSide; a size such as {0, 10}, or one with a side above the
// limit, is refused before any bitmap is made.
bool IsUsableSize(SIZE size) {
  return size.cx >= 1 && size.cy >= 1 && size.cx <= kMaxControlSide &&
         size.cy <= kMaxControlSide;
}

namespace {

// The element that names the picture: the control's own, else its profile.
const tinyxml2::XMLElement* PictureSource(const CThemeAttributes& attributes,
                                          const char* attribute) {
  const tinyxml2::XMLElement* source = attributes.Element();
  // An attribute present on the element wins even when its value is empty; the profile is used
  // only when the attribute is absent and a profile exists.
  return !source->Attribute(attribute) && attributes.Profile() ? attributes.Profile() : source;
}

CachedTexture CutTexture(const tinyxml2::XMLElement* source, const char* attribute) {
  CachedTexture texture;
  core::CScopedBitmap picture;
  BitmapPixels pixels;
  // Rows are taken as packed, width times kBytesPerPixel bytes apart, and a failure in any step
  // stops the chain.
  texture.cut = LoadSkinImage(source, attribute, picture) && ReadBitmapPixels(picture.Get(), pixels) &&
                CutSpritePixels(pixels.bytes.data(), pixels.width, pixels.height,
                                pixels.width * kBytesPerPixel, texture.sprites);
  if (!texture.cut) texture.sprites.clear();
  return texture;
}

}  // namespace

std::string ControlPictureKey(const CThemeAttributes& attributes, const char* attribute) {
  return SkinImageKey(PictureSource(attributes, attribute), attribute);
}

bool LoadControlPicture(const CThemeAttributes& attributes, const char* attribute,
                        core::CScopedBitmap& slot) {
  return LoadSkinImage(PictureSource(attributes, attribute), attribute, slot);
}

// Within a theme load a texture is cut once; every control gets bitmaps of
// its own.
bool LoadControlTexture(const CThemeAttributes& attributes, const char* attribute,
                        SpriteList& sprites) {
  ClearSprites(sprites);
  const tinyxml2::XMLElement* source = PictureSource(attributes, attribute);
  CPictureCache* cache = CPictureCache::Current();
  // Without a cache, or with an empty key, nothing is looked up or kept, and the texture is cut
  // for this call alone.
  const std::string key = cache ? SkinImageKey(source, attribute) : std::string();
  const CachedTexture* kept = key.empty() ? nullptr : cache->FindTexture(key);
  CachedTexture cut;
  if (!kept) {
    cut = CutTexture(source, attribute);
    kept = &cut;
  }
  const bool made = kept->cut && MakeSprites(kept->sprites, sprites);
  // Kept only after MakeSprites because kept points at cut until it is moved. Failed cuts are kept
  // too, so later controls fail without decoding again.
  if (kept == &cut && !key.empty()) cache->KeepTexture(key, std::move(cut));
  return made;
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

core::CScopedRegion SharedRegionOfRender(const std::string& key, SIZE size, uint8_t threshold,
                                         const std::function<void(HDC)>& draw) {
  CPictureCache* cache = CPictureCache::Current();
  if (!cache || key.empty()) return RegionOfRender(size, threshold, draw);
  // Size and threshold join the key on separate lines, so key "k" at 40x20 with threshold 128
  // gives "k\n40x20\n128", and each size gets its own region.
  const std::string renderKey = key + '\n' + std::to_string(size.cx) + 'x' +
                                std::to_string(size.cy) + '\n' + std::to_string(threshold);
  core::CScopedRegion region;
  if (cache->FindRegion(renderKey, &region)) return region;
  region = RegionOfRender(size, threshold, draw);
  cache->KeepRegion(renderKey, region.Get());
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
  // Returning 1 for WM_ERASEBKGND marks the background as erased, so no default erase runs before
  // the paint; every other message is left to the caller.
  if (message != WM_ERASEBKGND) return false;
  *result = 1;
  return true;
}

void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
  core::CScopedBrush brush(::CreateSolidBrush(colour));
  if (brush) ::FillRect(dc, &rect, brush.Get());
}

}  // namespace skin
