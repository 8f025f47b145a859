// Pictures, dialogs and real input for the skin control tests: textures of
// coloured boxes written as PNG, a dialog shown on the virtual display, the
// pointer and keys driven with SendInput, and pixels read from the screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "skin/form/skin_dialog.h"
#include "skin/form/theme_fixture.h"
#include "skin/skin_form_notify.h"

namespace test {

// A filled box of a texture: place, size and colour 0xRRGGBBAA; round
// boxes keep only the pixels inside the ellipse that fits them.
struct TextureBox {
  int x, y, width, height;
  uint32_t rgba;
  bool round = false;
};

// A PNG of width x height on background (0xRRGGBBAA) with the boxes drawn
// in order.
std::string TexturePng(int width, int height, uint32_t background,
                       const std::vector<TextureBox>& boxes);

// count boxes of width x height stacked from the top with a gap of 2
// between them, in the colours given (one per box).
std::string StackedPng(int width, int height, const std::vector<uint32_t>& colours,
                       bool round = false);

// A one-colour PNG.
std::string PlainPng(int width, int height, uint32_t rgba);

// Records what reaches the launcher logic.
class RecordingNotify : public skin::ISkinFormNotify {
 public:
  void OnBtnClicked(int controlId) override { clicks.push_back(controlId); }
  void OnCBNSelChange(WPARAM command) override { selections.push_back(command); }
  std::vector<int> clicks;
  std::vector<WPARAM> selections;
};

// The theme text of one step 1 on a 400 x 300 opaque background of
// kBackgroundColour (put into the store) holding the controls' text.
std::string OneStepTheme(const std::string& controls, const std::string& profiles = "",
                         const std::string& commonExtra = "");

// A dialog of one step 1 on a 400 x 300 opaque background of
// kBackgroundColour, made from the controls' text, shown and painted.
class ShownDialog {
 public:
  // False when the theme or the dialog could not be made.
  bool Make(const std::string& controls, const std::string& profiles = "",
            const std::string& commonExtra = "");
  skin::CDialog& Dialog() { return theme_.Dialog(); }
  skin::ISkinable* Control(int id) { return Dialog().GetControlById(id); }
  // The control at index of step 1 (null when there is none).
  skin::CSkinControl* At(unsigned index);
  unsigned ControlCount();
  RecordingNotify notify;

 private:
  ThemeDialog theme_;
};

// The screen point of client point (x, y) of window.
POINT ScreenPoint(HWND window, int x, int y);
// The colour on the screen at a point, 0xRRGGBB.
uint32_t ScreenColour(POINT point);
// The colour of a COLORREF as 0xRRGGBB.
uint32_t Rgb(COLORREF colour);

}  // namespace test
