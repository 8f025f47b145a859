// The base of every control on a step: the theme data of a skinned object
// joined with its window, a superclass of the system class of its kind. The
// placeholder control below stands for every kind until each kind draws
// itself: it reads the common attributes and shows the dialog's background
// and its own text.
#pragma once

#include <windows.h>

#include <string>

#include "skin/form/skin_base.h"
#include "skin/form/skin_interfaces.h"
#include "skin/window/window_object.h"

namespace skin {

class CSkinControl : public CSkinBase<CSkinControl, ISkinable>, public window::CWindowObject {
 public:
  explicit CSkinControl(int32_t controlKind) { kind = controlKind; }

  // Creates the control's window on dialog at the control's rectangle with
  // the id of its "func" name; false (detail in GetLastError) on failure.
  bool CreateControlWindow(HWND dialog, HINSTANCE instance);
  // The control's id, from its "func" name (-1 when it has none).
  int ControlId() const;

  HWND GetWindow() const override { return Window(); }
  void Update() override {}
  // The dialog's animation phase, for the controls that move with it.
  virtual void SetAnimationPhase(int phase) { (void)phase; }

 protected:
  // The window's text when it is created (the theme's "text").
  std::wstring windowText;
};

class CSkinPlaceholder : public CSkinControl {
 public:
  using CSkinControl::CSkinControl;

  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;
  bool ReloadImages() override { return true; }

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void Paint();
  COLORREF textColour_ = RGB(255, 255, 255);
};

// Paints the part of parent's background that lies under child into dc
// (a DC of child), by asking the parent to erase into it.
void PaintParentBackground(HWND child, HDC dc);

}  // namespace skin
