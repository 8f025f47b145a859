// The base of every control on a step: the theme data of a skinned object
// joined with its window, a superclass of the system class of its kind. The
// control classes of each kind derive from it.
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
  // With shown false the window starts hidden, for a step that shows its
  // controls itself when it is shown.
  bool CreateControlWindow(HWND dialog, HINSTANCE instance, bool shown = true);
  // The control's id, from its "func" name (-1 when it has none).
  int ControlId() const;

  HWND GetWindow() const override { return Window(); }
  void Update() override {}
  // The dialog's animation phase, for the controls that move with it.
  virtual void SetAnimationPhase(int phase) { (void)phase; }
  // True when the keyboard may move the focus to the control now (its
  // kind takes the focus and it is enabled); where it is shown is the
  // dialog's question.
  virtual bool TakesFocus() const { return false; }

 protected:
  // The window's text when it is created (the theme's "text").
  std::wstring windowText;
};

// Paints the part of parent's background that lies under child into dc
// (a DC of child), by asking the parent to erase into it.
void PaintParentBackground(HWND child, HDC dc);

}  // namespace skin
