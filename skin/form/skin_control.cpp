#include "skin/form/skin_control.h"

#include <cstring>
#include <string>

#include "core/text.h"
#include "skin/form/control_ids.h"
#include "skin/form/control_kinds.h"

namespace skin {

bool CSkinControl::CreateControlWindow(HWND dialog, HINSTANCE instance) {
  const ControlWindowClass window = WindowClassOfKind(kind);
  if (!CreateChild(window.systemClass, window.style, rect, dialog, ControlId(), instance))
    return false;
  if (!windowText.empty()) ::SetWindowTextW(Window(), windowText.c_str());
  return true;
}

int CSkinControl::ControlId() const { return ControlIdFromName(name.c_str()); }

bool CSkinPlaceholder::LoadFromTheme(const tinyxml2::XMLElement* element,
                                     const tinyxml2::XMLElement* profiles) {
  const CThemeAttributes attributes(element, profiles);
  ReadCommonAttributes(attributes);
  if (!attributes.Colour("fontColor", &textColour_)) {
    // Buttons keep their colour in the font of their normal state.
    const tinyxml2::XMLElement* normal = element->FirstChildElement("fontN");
    if (!normal && attributes.Profile()) normal = attributes.Profile()->FirstChildElement("fontN");
    if (normal) ParseThemeColour(normal->Attribute("fontColor"), &textColour_);
  }
  // The image button's "text" names a picture, not a text.
  const char* text = attributes.Find("text");
  if (text && std::strcmp(element->Name(), "button") != 0) windowText = core::AnsiToWide(text);
  return true;
}

bool CSkinPlaceholder::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
  switch (message) {
    case WM_ERASEBKGND:
      PaintParentBackground(Window(), reinterpret_cast<HDC>(wParam));
      *result = 1;
      return true;
    case WM_PAINT:
      if (kind == kKindEdit || kind == kKindComboBox || kind == kKindListBox) return false;
      Paint();
      *result = 0;
      return true;
    default:
      return false;
  }
}

// The background under the control and, for buttons and texts, the window
// text in the theme's colour.
void CSkinPlaceholder::Paint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(Window(), &paint);
  PaintParentBackground(Window(), dc);
  if (kind == kKindButton || kind == kKindText) {
    wchar_t text[256] = {};
    ::GetWindowTextW(Window(), text, 256);
    RECT client;
    ::GetClientRect(Window(), &client);
    core::CScopedSelectObject font(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, textColour_);
    const UINT align = kind == kKindButton ? DT_CENTER : DT_LEFT;
    ::DrawTextW(dc, text, -1, &client, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
  }
  ::EndPaint(Window(), &paint);
}

void PaintParentBackground(HWND child, HDC dc) {
  HWND parent = ::GetParent(child);
  if (!parent || !dc) return;
  POINT origin = {0, 0};
  ::MapWindowPoints(child, parent, &origin, 1);
  POINT previous;
  ::OffsetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
  ::SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  ::SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

}  // namespace skin
