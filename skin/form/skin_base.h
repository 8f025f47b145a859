// The data every skinned object carries and the common slots of its
// interface, implemented once for the forms and every control class.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "core/handle.h"
#include "skin/form/theme_values.h"

namespace skin {

struct CSkinCommon {
  RECT rect = {0, 0, 0, 0};  // dialog client pixels
  // For a form the window shape of the selected size, for a control its
  // hit-test region.
  core::CScopedRegion region;
  int32_t kind = 0;
  std::string name;  // the theme's "func"
  bool visible = true;
  uint8_t alpha = 255;

  // Reads pt, size, func and visible (element, then profile); absent or
  // malformed values keep what is there.
  void ReadCommonAttributes(const CThemeAttributes& attributes);
};

// T is the concrete class, I the interface it implements.
template <class T, class I>
class CSkinBase : public I, protected CSkinCommon {
 public:
  void GetRect(RECT* out) const override { *out = rect; }
  int32_t GetKind() const override { return kind; }
  HRGN GetRegion() const override { return region.Get(); }
  bool SetAlpha(uint8_t value) override {
    if (value == alpha) return false;
    alpha = value;
    if (HWND window = this->GetWindow()) ::InvalidateRect(window, nullptr, FALSE);
    return true;
  }
  std::string GetFuncName() const override { return name; }
  bool IsVisible() const override { return visible; }
  void SetVisible(bool value) override { visible = value; }
};

}  // namespace skin
