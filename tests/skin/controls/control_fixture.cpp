/*
 * Builds test pictures as RGBA pixel buffers encoded to PNG, wraps control markup in the theme
 * text of a single step, and shows the resulting dialog so tests can read its pixels from the
 * screen. TexturePng fills a background and paints boxes over it, and StackedPng and PlainPng lay
 * out boxes for it. OneStepTheme stores dialog.png in the theme store before it returns the text
 * that names that file. ShownDialog::Make parses and creates that theme, shows step 1 and pumps
 * messages. After that, At, ControlCount, ScreenPoint and ScreenColour can inspect the painted
 * dialog.
 */
#include "skin/controls/control_fixture.h"

#include <gtest/gtest.h>

#include "support/input.h"
#include "support/png_writer.h"

namespace test {
namespace {

// These must match size0="400,300" in the theme text built by OneStepTheme.
const int kDialogWidth = 400;
const int kDialogHeight = 300;

// Writes colour 0xRRGGBBAA as the bytes R, G, B, A at the row-major offset (y * width + x) * 4. At
// c = 0 the shift is 24, which takes the red byte, and at c = 3 it is 0, which takes the alpha
// byte. Callers must keep x and y inside the buffer.
void PutPixel(std::vector<uint8_t>& rgba, int width, int x, int y, uint32_t colour) {
  const size_t at = (static_cast<size_t>(y) * width + x) * 4;
  for (int c = 0; c < 4; ++c) rgba[at + c] = static_cast<uint8_t>(colour >> (24 - 8 * c));
}

bool InsideEllipse(const TextureBox& box, int x, int y) {
  const double rx = box.width / 2.0, ry = box.height / 2.0;
  // Tests the pixel's centre (the +0.5) against the ellipse inscribed in the box, scaled to a unit
  // circle. For a 12 x 12 box at 0,0, pixel 0,0 gives dx = dy = (0.5 - 6) / 6, about -0.92, and a
  // sum near 1.68, so it is left out. Pixel 6,6 gives about 0.08 each and is kept.
  const double dx = (x - box.x + 0.5 - rx) / rx, dy = (y - box.y + 0.5 - ry) / ry;
  return dx * dx + dy * dy <= 1.0;
}

}  // namespace

std::string TexturePng(int width, int height, uint32_t background,
                       const std::vector<TextureBox>& boxes) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) PutPixel(rgba, width, x, y, background);
  // Boxes are painted in list order, so a later box covers an earlier one where they overlap; each
  // box must lie inside the image.
  for (const TextureBox& box : boxes)
    for (int y = box.y; y < box.y + box.height; ++y)
      for (int x = box.x; x < box.x + box.width; ++x)
        if (!box.round || InsideEllipse(box, x, y)) PutPixel(rgba, width, x, y, box.rgba);
  return RgbaPng(width, height, rgba);
}

std::string StackedPng(int width, int height, const std::vector<uint32_t>& colours, bool round) {
  const int gap = 2;
  std::vector<TextureBox> boxes;
  for (size_t i = 0; i < colours.size(); ++i)
    boxes.push_back({gap, gap + static_cast<int>(i) * (height + gap), width, height, colours[i], round});
  // A 2-pixel gap is left above each box and below the last one. Three boxes of 20 give 2 + 3 * 22
  // = 68 rows, and the transparent width is width + 4.
  const int total = gap + static_cast<int>(colours.size()) * (height + gap);
  return TexturePng(width + 2 * gap, total, 0x00000000, boxes);
}

std::string PlainPng(int width, int height, uint32_t rgba) {
  return TexturePng(width, height, rgba, {});
}

std::string OneStepTheme(const std::string& controls, const std::string& profiles,
                         const std::string& commonExtra) {
  // kBackgroundColour is 0xRRGGBB; shifting it left 8 and adding 0xFF makes it fully opaque, above
  // the alphaSense of 128 that the same text sets.
  PutThemeFile("dialog.png", PlainPng(kDialogWidth, kDialogHeight, (kBackgroundColour << 8) | 0xFF));
  return "<config><common><region useAlpha=\"true\" alphaSense=\"128\"/>" + commonExtra +
         "</common><profiles>" + profiles +
         "</profiles><forms><step num=\"1\" img=\"dialog.png\" size0=\"400,300\">" + controls +
         "</step></forms></config>";
}

bool ShownDialog::Make(const std::string& controls, const std::string& profiles,
                       const std::string& commonExtra) {
  const std::string text = OneStepTheme(controls, profiles, commonExtra);
  // The notify is attached before the theme is created and shown, so it is already in place for
  // the first click.
  Dialog().SetNotify(&notify);
  if (!theme_.Parse(text)) {
    ADD_FAILURE() << "theme text does not parse: " << text;
    return false;
  }
  if (!theme_.Create()) {
    // Reports the dialog's theme failure code together with the system's last error to explain a
    // failed Create.
    ADD_FAILURE() << "theme failure " << static_cast<int>(Dialog().ThemeFailure()) << ", error "
                  << ::GetLastError();
    return false;
  }
  // Step 1 with size index 0 matches the only step, num="1", in the theme text.
  if (!Dialog().ShowStep(1, 0)) return false;
  ::ShowWindow(Dialog().Window(), SW_SHOW);
  ::SetForegroundWindow(Dialog().Window());
  ::UpdateWindow(Dialog().Window());
  // Gives the shown dialog time to paint before tests read screen pixels.
  PumpFor(200);
  return true;
}

skin::CSkinControl* ShownDialog::At(unsigned index) {
  // Form 0 holds the controls of the only step; when there is no form, At gives null and
  // ControlCount gives 0.
  skin::CSkinForm* form = Dialog().Form(0);
  return form ? form->Control(index) : nullptr;
}

unsigned ShownDialog::ControlCount() {
  skin::CSkinForm* form = Dialog().Form(0);
  return form ? form->GetControlCount() : 0;
}

POINT ScreenPoint(HWND window, int x, int y) {
  POINT point = {x, y};
  ::ClientToScreen(window, &point);
  return point;
}

uint32_t ScreenColour(POINT point) {
  // A null window gives the device context of the whole screen, so any visible window's pixel can
  // be read; it is released right after the read.
  HDC screen = ::GetDC(nullptr);
  const COLORREF colour = ::GetPixel(screen, point.x, point.y);
  ::ReleaseDC(nullptr, screen);
  return Rgb(colour);
}

uint32_t Rgb(COLORREF colour) {
  // COLORREF keeps red in its low byte, so this reorders it to 0xRRGGBB. For example, RGB(0x20,
  // 0xC0, 0x20) becomes 0x20C020.
  return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

}  // namespace test
