// The shipped "classic" theme on the virtual display: the window's shape,
// the colours on screen and dragging with real mouse input. The dialog runs
// on its own thread, as in the launcher, while the test drives the input.
#include <gtest/gtest.h>

#include "skin/form/dialog_thread.h"
#include "skin/form/skin_dialog.h"
#include "skin/form/steps.h"
#include "skin/images/skin_bitmap.h"

namespace {

// The waiting page: shown at 452 x 240 of the 452 x 371 background.
const int kShownWidth = 452;
const int kShownHeight = 240;
const DWORD kInputPauseMs = 60;
const DWORD kSettleMs = 400;

void SendMouse(DWORD flags, int x, int y) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  ::SendInput(1, &input, sizeof(input));
  ::Sleep(kInputPauseMs);
}

COLORREF ScreenPixel(int x, int y) {
  core::CScopedWindowDC screen(nullptr);
  return ::GetPixel(screen.Get(), x, y);
}

// The background's colour at (x, y), as the window shows it.
COLORREF BackgroundPixel(skin::CDialog* dialog, int x, int y) {
  skin::BitmapPixels pixels;
  if (!skin::ReadBitmapPixels(dialog->Form(skin::kStepWaiting - 1)->PaintPicture(), pixels)) return CLR_INVALID;
  const uint8_t* pixel = &pixels.bytes[(static_cast<size_t>(y) * pixels.width + x) * 4];
  return RGB(pixel[2], pixel[1], pixel[0]);
}

// The classic theme's waiting page, shown and settled.
class ClassicThemeOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(shown_.Window(), nullptr);
    ::Sleep(kSettleMs);
    ::GetWindowRect(shown_.Window(), &window_);
  }

  test::DialogThread shown_{"classic", skin::kStepWaiting};
  RECT window_ = {};
};

TEST_F(ClassicThemeOnScreen, ShapeCutsTheCornersAndKeepsTheCentre) {
  const RECT& window = window_;
  EXPECT_EQ(window.right - window.left, kShownWidth);
  EXPECT_EQ(window.bottom - window.top, kShownHeight);
  core::CScopedRegion shape(::CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(::GetWindowRgn(shown_.Window(), shape.Get()), ERROR);
  // The smaller height keeps rounded corners at the top and at the bottom.
  for (POINT corner : {POINT{0, 0}, POINT{kShownWidth - 1, 0}, POINT{0, kShownHeight - 1},
                       POINT{kShownWidth - 1, kShownHeight - 1}})
    EXPECT_FALSE(::PtInRegion(shape.Get(), corner.x, corner.y)) << corner.x << "," << corner.y;
  EXPECT_TRUE(::PtInRegion(shape.Get(), kShownWidth / 2, kShownHeight / 2));
  EXPECT_TRUE(::PtInRegion(shape.Get(), kShownWidth / 2, kShownHeight - 1));
  EXPECT_TRUE(::PtInRegion(shape.Get(), 0, kShownHeight / 2));
}

TEST_F(ClassicThemeOnScreen, ScreenShowsTheBackgroundAndTheBottomStrip) {
  const RECT& window = window_;
  // In the card, left of the controls; and in the bottom strip, which comes
  // from the background's last rows.
  const COLORREF card = BackgroundPixel(shown_.Dialog(), 20, 150);
  EXPECT_EQ(ScreenPixel(window.left + 20, window.top + 150), card);
  EXPECT_EQ(ScreenPixel(window.left + 20, window.bottom - 20),
            BackgroundPixel(shown_.Dialog(), 20, 371 - 20));
  // The corners outside the shape show the white window behind the dialog.
  EXPECT_EQ(ScreenPixel(window.left, window.top), RGB(255, 255, 255));
  EXPECT_EQ(ScreenPixel(window.right - 1, window.bottom - 1), RGB(255, 255, 255));
}

TEST_F(ClassicThemeOnScreen, DraggingTheBackgroundMovesTheWindow) {
  const RECT before = window_;
  // The header, right of the brand title and left of the page number.
  const int x = before.left + 250, y = before.top + 30;
  SendMouse(0, x, y);
  SendMouse(MOUSEEVENTF_LEFTDOWN, x, y);
  for (int step = 1; step <= 6; ++step) SendMouse(0, x + step * 10, y + step * 7);
  SendMouse(MOUSEEVENTF_LEFTUP, x + 60, y + 42);
  ::Sleep(kSettleMs);
  RECT after;
  ::GetWindowRect(shown_.Window(), &after);
  EXPECT_EQ(after.left - before.left, 60);
  EXPECT_EQ(after.top - before.top, 42);
  EXPECT_EQ(after.right - after.left, kShownWidth);
}

}  // namespace
