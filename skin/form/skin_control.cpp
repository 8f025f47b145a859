/*
 * Creates a control's window with its kind's class and style and its func-name id, and paints a
 * parent's background into a child's DC.
 */
#include "skin/form/skin_control.h"

#include <string>

#include "core/text.h"
#include "skin/form/control_ids.h"
#include "skin/form/control_kinds.h"

namespace skin {

bool CSkinControl::CreateControlWindow(HWND dialog, HINSTANCE instance, bool shown) {
  const ControlWindowClass window = WindowClassOfKind(kind);
  const DWORD style = shown ? window.style : window.style & ~WS_VISIBLE;
  if (!CreateChild(window.systemClass, style, rect, dialog, ControlId(), instance))
    return false;
  if (!windowText.empty()) ::SetWindowTextW(Window(), windowText.c_str());
  return true;
}

int CSkinControl::ControlId() const { return ControlIdFromName(name.c_str()); }

void PaintParentBackground(HWND child, HDC dc) {
  HWND parent = ::GetParent(child);
  if (!parent || !dc) return;
  POINT origin = {0, 0};
  ::MapWindowPoints(child, parent, &origin, 1);
  // Offsetting the viewport by the child's position makes the parent's erase, drawn in parent
  // coordinates, land under the child; the old origin is restored afterwards.
  POINT previous;
  ::OffsetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
  ::SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  ::SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

}  // namespace skin
