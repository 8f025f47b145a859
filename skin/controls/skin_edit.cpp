/*
 * Sizes and colours a system edit field from the theme. LoadFromTheme takes the size from the
 * texture picture when there is one, then the colours, and OnMessage answers the reflected colour
 * request with those colours and suppresses background erasing.
 */
#include "skin/controls/skin_edit.h"

#include "skin/controls/control_pictures.h"
#include "skin/images/skin_image.h"
#include "skin/window/window_object.h"

namespace skin {

bool CSkinEdit::LoadFromTheme(const tinyxml2::XMLElement* element,
                              const tinyxml2::XMLElement* profiles) {
  if (!element) return false;
  const CThemeAttributes attributes(element, profiles);
  ReadCommonAttributes(attributes);
  // The edit takes the picture's size only; it does not draw it.
  core::CScopedBitmap texture;
  // The picture's size replaces any size from the attributes; it is loaded only to be measured and
  // is freed at the end of the function.
  if (LoadSkinImage(element, "texture", texture)) {
    const SIZE size = PictureSize(texture.Get());
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
  }
  if (!IsUsableSize({rect.right - rect.left, rect.bottom - rect.top})) return false;
  attributes.Colour("bgColor", &background_);
  attributes.Colour("fontColor", &text_);
  return true;
}

bool CSkinEdit::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
  if (message == WM_ERASEBKGND) {
    *result = 1;
    return true;
  }
  if (message != window::kReflectBase + WM_CTLCOLOREDIT) return false;
  HDC dc = reinterpret_cast<HDC>(wParam);
  ::SetTextColor(dc, text_);
  ::SetBkMode(dc, OPAQUE);
  ::SetBkColor(dc, background_);
  ::SetDCBrushColor(dc, background_);
  *result = reinterpret_cast<LRESULT>(::GetStockObject(DC_BRUSH));
  return true;
}

}  // namespace skin
