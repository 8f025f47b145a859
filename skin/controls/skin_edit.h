// The skinned edit field: a system "EDIT" window whose text and background
// colours come from the theme (black on white unless the theme says
// otherwise).
#pragma once

#include <windows.h>

#include "skin/form/control_kinds.h"
#include "skin/form/skin_control.h"

namespace skin {

class CSkinEdit : public CSkinControl {
 public:
  CSkinEdit() : CSkinControl(kKindEdit) {}
  // Common attributes; the size of the texture picture (element only) or a
  // size (required then); bgColor and fontColor. False without a usable
  // size.
  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;
  bool ReloadImages() override { return true; }
  // An enabled field takes the keyboard focus (its caret shows it).
  bool TakesFocus() const override { return Window() && ::IsWindowEnabled(Window()); }
  COLORREF TextColour() const { return text_; }
  COLORREF BackgroundColour() const { return background_; }

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  COLORREF background_ = RGB(255, 255, 255);
  COLORREF text_ = RGB(0, 0, 0);
};

}  // namespace skin
