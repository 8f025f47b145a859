// The picture work every control kind shares: pictures and textures named
// by a control's attributes (its element first, then its profile), sizes,
// drawing at natural size or clipped, and hit regions cut from a render.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/handle.h"
#include "skin/form/theme_values.h"
#include "skin/images/sprites.h"

namespace skin {

// The largest width or height a control may have: a damaged theme asking
// for more makes the control fail instead of asking GDI for gigabytes.
const int kMaxControlSide = 8192;

// True when 1 <= width, height <= kMaxControlSide.
bool IsUsableSize(SIZE size);

// Loads the picture attribute names (on the element, else on the profile)
// into slot. False when it is absent or does not load (slot as
// LoadSkinImage leaves it).
bool LoadControlPicture(const CThemeAttributes& attributes, const char* attribute,
                        core::CScopedBitmap& slot);

// What the picture that attribute names (on the element, else on the
// profile) is kept under in a CPictureCache; empty when it is absent.
std::string ControlPictureKey(const CThemeAttributes& attributes, const char* attribute);

// Loads the texture attribute names and cuts it into sprites (the list is
// cleared first). False, list empty, when it is absent, does not load or
// does not cut.
bool LoadControlTexture(const CThemeAttributes& attributes, const char* attribute,
                        SpriteList& sprites);

// A bitmap's size; 0, 0 for none.
SIZE PictureSize(HBITMAP bitmap);

// Draws bitmap at its natural size with its top-left at (x, y).
void DrawPicture(HDC dc, HBITMAP bitmap, int x, int y, uint8_t alpha = 255);

// Draws only the left width pixels of bitmap at (x, y).
void DrawPictureLeft(HDC dc, HBITMAP bitmap, int x, int y, int width, uint8_t alpha = 255);

// Renders with draw into a transparent black 32-bit picture of size and
// returns the region of its pixels with alpha at least threshold (owned by
// the caller). Empty when nothing is opaque enough or the picture cannot
// be made.
core::CScopedRegion RegionOfRender(SIZE size, uint8_t threshold,
                                   const std::function<void(HDC)>& draw);
// The same for a render that nothing but what key names decides (with size
// and threshold): while a CPictureCache lives, controls that render alike
// share one render. An empty key renders every time.
core::CScopedRegion SharedRegionOfRender(const std::string& key, SIZE size, uint8_t threshold,
                                         const std::function<void(HDC)>& draw);

// Answers WM_PAINT of window: paint draws into the paint DC between
// BeginPaint and EndPaint.
void PaintWindow(HWND window, const std::function<void(HDC)>& paint);
// The painting messages of a control that draws itself whole: WM_PAINT
// through paint (result 0) and WM_ERASEBKGND left undone (result 1), so
// nothing flickers. False for any other message.
bool PaintMessage(HWND window, UINT message, LRESULT* result,
                  const std::function<void(HDC)>& paint);

// Where a control was loaded from, kept for loading its pictures again.
class CThemeSource {
 protected:
  // Keeps element and profiles; false for a null element.
  bool Remember(const tinyxml2::XMLElement* element, const tinyxml2::XMLElement* profiles) {
    element_ = element;
    profiles_ = profiles;
    return element != nullptr;
  }
  // The attributes of the kept element and its profile.
  CThemeAttributes Attributes() const { return CThemeAttributes(element_, profiles_); }
  bool Remembered() const { return element_ != nullptr; }
  const tinyxml2::XMLElement* SourceElement() const { return element_; }
  const tinyxml2::XMLElement* SourceProfiles() const { return profiles_; }

 private:
  const tinyxml2::XMLElement* element_ = nullptr;
  const tinyxml2::XMLElement* profiles_ = nullptr;
};

// Fills rect of dc with colour.
void FillColour(HDC dc, const RECT& rect, COLORREF colour);

}  // namespace skin
