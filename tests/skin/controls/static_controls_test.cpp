// The controls that only show something, on a shown dialog: the progress
// bar, the busy bar moved by the dialog's timer, texts, pictures and the
// edit field's colours.
#include <gtest/gtest.h>

#include "skin/controls/control_fixture.h"
#include "skin/controls/skin_edit.h"
#include "skin/controls/skin_static.h"
#include "skin/form/control_ids.h"
#include "skin/localisation/current_language.h"

namespace {

using test::ScreenColour;
using test::ScreenPoint;

// Texture colours as 0xRRGGBBAA. The screen checks compare against the value >> 8, which drops
// alpha; kBar >> 8 is 0x20C020.
const uint32_t kBar = 0x20C020FF, kTrack = 0x404040FF;

TEST(ProgressBar, FiftyPercentOfA372PixelBarDrawsItsLeft186Pixels) {
  test::PutThemeFile("track.png", test::PlainPng(372, 12, kTrack));
  test::PutThemeFile("bar.png", test::PlainPng(372, 12, kBar));
  test::ShownDialog dialog;
  ASSERT_TRUE(dialog.Make("<progress func=\"progress_progress\" pt=\"10,100\" imgBg=\"track.png\" "
                          "imgBar=\"bar.png\"/>"));
  auto* progress = skin::AsControl<skin::ISkinProgress>(dialog.Control(skin::kCtlProgressProgress));
  ASSERT_NE(progress, nullptr);
  // At position 50 of 100 on a 372-pixel bar, 372 * 50 / 100 = 186, so pixels 0 to 185 show the
  // bar and pixel 186 onwards shows the track.
  progress->SetPos(50);
  test::PumpFor(100);
  EXPECT_EQ(dynamic_cast<skin::CSkinProgress*>(progress)->BarWidth(), 186);
  HWND window = dialog.Control(skin::kCtlProgressProgress)->GetWindow();
  // y 6 is the middle row of the 12-pixel-high textures.
  EXPECT_EQ(ScreenColour(ScreenPoint(window, 0, 6)), kBar >> 8);
  EXPECT_EQ(ScreenColour(ScreenPoint(window, 185, 6)), kBar >> 8);
  EXPECT_EQ(ScreenColour(ScreenPoint(window, 186, 6)), kTrack >> 8);
  EXPECT_EQ(ScreenColour(ScreenPoint(window, 371, 6)), kTrack >> 8);
  // A position above 100 is expected to read back as 100.
  progress->SetPos(150);
  EXPECT_EQ(progress->GetPos(), 100);
}

TEST(ProgressBar, BarOfAnotherSizeThanItsTrackLeavesTheBarOut) {
  test::PutThemeFile("track.png", test::PlainPng(372, 12, kTrack));
  test::PutThemeFile("short.png", test::PlainPng(92, 12, kBar));
  test::ShownDialog dialog;
  // The first progress has a 92-wide bar on a 372-wide track, and the second has no imgBar. The
  // test expects neither to end up on the form.
  ASSERT_TRUE(dialog.Make("<progress func=\"progress_progress\" imgBg=\"track.png\" "
                          "imgBar=\"short.png\"/><progress func=\"download_progress\" "
                          "imgBg=\"track.png\"/>"));
  EXPECT_EQ(dialog.ControlCount(), 0u);
}

TEST(BusyBar, BarTravelsFromZeroTo280AndBack) {
  test::PutThemeFile("track.png", test::PlainPng(372, 12, kTrack));
  test::PutThemeFile("short.png", test::PlainPng(92, 12, kBar));
  test::ShownDialog dialog;
  ASSERT_TRUE(dialog.Make("<spriteRange func=\"single_install_spriterange_wait\" pt=\"10,100\" "
                          "imgBg=\"track.png\" imgBar=\"short.png\"/>"));
  auto* busy =
      dynamic_cast<skin::CSkinSpriteRange*>(dialog.Control(skin::kCtlSingleInstallSpriteRangeWait));
  ASSERT_NE(busy, nullptr);
  // Pairs of animation phase and expected bar offset. The offset follows the phase up to 280,
  // which is the track's 372 less the bar's 92. It then falls back: phase 288 gives 272, 552 gives
  // 8 and 560 gives 0, and 568 starts again at 8.
  const int phases[][2] = {{0, 0}, {8, 8}, {280, 280}, {288, 272}, {552, 8}, {560, 0}, {568, 8}};
  for (const auto& phase : phases) {
    busy->SetAnimationPhase(phase[0]);
    EXPECT_EQ(busy->BarOffset(), phase[1]) << phase[0];
  }
  // At phase 288 the bar starts at x 272 and covers 92 pixels up to x 363, so x 271 and x 364 must
  // show the track.
  busy->SetAnimationPhase(288);
  test::PumpFor(100);
  HWND window = busy->GetWindow();
  EXPECT_EQ(ScreenColour(ScreenPoint(window, 271, 6)), kTrack >> 8);
  EXPECT_EQ(ScreenColour(ScreenPoint(window, 272, 6)), kBar >> 8);
  EXPECT_EQ(ScreenColour(ScreenPoint(window, 363, 6)), kBar >> 8);
  EXPECT_EQ(ScreenColour(ScreenPoint(window, 364, 6)), kTrack >> 8);
}

TEST(BusyBar, DialogTimerMovesTheBar) {
  test::PutThemeFile("track.png", test::PlainPng(372, 12, kTrack));
  test::PutThemeFile("short.png", test::PlainPng(92, 12, kBar));
  test::ShownDialog dialog;
  ASSERT_TRUE(dialog.Make("<spriteRange func=\"single_install_spriterange_wait\" pt=\"10,100\" "
                          "imgBg=\"track.png\" imgBar=\"short.png\"/>",
                          "", "<animation use=\"true\" timerElapse=\"10\"/>"));
  auto* busy =
      dynamic_cast<skin::CSkinSpriteRange*>(dialog.Control(skin::kCtlSingleInstallSpriteRangeWait));
  ASSERT_NE(busy, nullptr);
  const int first = busy->BarOffset();
  test::PumpFor(150);
  EXPECT_NE(busy->BarOffset(), first);
}

TEST(Edit, WithoutColoursTheEditShowsBlackTextOnWhite) {
  test::ShownDialog dialog;
  ASSERT_TRUE(dialog.Make("<edit func=\"folder\" pt=\"10,100\" size=\"200,24\"/>"));
  auto* edit = dynamic_cast<skin::CSkinEdit*>(dialog.Control(skin::kCtlFolder));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->TextColour(), RGB(0, 0, 0));
  EXPECT_EQ(edit->BackgroundColour(), RGB(255, 255, 255));
  ::SetWindowTextW(edit->GetWindow(), L"WWWWWWWW");
  ::InvalidateRect(edit->GetWindow(), nullptr, TRUE);
  test::PumpFor(150);
  // Counts pure white and pure black pixels over the 200 x 24 field, which has 4800 pixels. The
  // thresholds expect mostly white background and at least some black glyph pixels.
  int white = 0, black = 0;
  for (int x = 0; x < 200; ++x) {
    for (int y = 0; y < 24; ++y) {
      const uint32_t colour = ScreenColour(ScreenPoint(edit->GetWindow(), x, y));
      white += colour == 0xFFFFFF;
      black += colour == 0x000000;
    }
  }
  EXPECT_GT(white, 2000);
  EXPECT_GT(black, 20);
}

TEST(Edit, WithoutTextureOrSizeTheEditIsLeftOut) {
  test::PutThemeFile("field.png", test::PlainPng(150, 20, 0xFFFFFFFF));
  test::ShownDialog dialog;
  // The first edit has neither a size nor a texture and is expected to be absent. The second takes
  // its 150 x 20 size from field.png.
  ASSERT_TRUE(dialog.Make("<edit func=\"folder\" pt=\"10,100\"/>"
                          "<edit func=\"mbox_edit\" pt=\"10,150\" texture=\"field.png\"/>"));
  EXPECT_EQ(dialog.Control(skin::kCtlFolder), nullptr);
  ASSERT_NE(dialog.Control(skin::kCtlMboxEdit), nullptr);
  RECT rect;
  dialog.Control(skin::kCtlMboxEdit)->GetRect(&rect);
  EXPECT_EQ(rect.right - rect.left, 150);
  EXPECT_EQ(rect.bottom - rect.top, 20);
}

TEST(Text, TextIsDrawnInItsColourAndFollowsItsCaseMode) {
  test::ShownDialog dialog;
  ASSERT_TRUE(dialog.Make("<text func=\"caption\" pt=\"10,100\" size=\"200,30\" fontName=\"Tahoma\" "
                          "fontSize=\"-24\" fontBold=\"700\" fontColor=\"250,250,0\" "
                          "fontUpCase=\"lower\" text=\"ABC\"/>"));
  auto* text = dynamic_cast<skin::CSkinText*>(dialog.Control(skin::kCtlCaption));
  ASSERT_NE(text, nullptr);
  // fontUpCase="lower" turns the markup's "ABC" into "abc". The check after SetWindowTextW shows
  // it also applies to text set later.
  EXPECT_EQ(text->Text(), L"abc");
  ::SetWindowTextW(text->GetWindow(), L"HHHH");
  test::PumpFor(150);
  EXPECT_EQ(text->Text(), L"hhhh");
  int yellow = 0;
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 30; ++y)
      yellow += ScreenColour(ScreenPoint(text->GetWindow(), x, y)) == 0xFAFA00;
  EXPECT_GT(yellow, 20);
}

TEST(Sprite, PictureIsShownAtItsSizeAndReloadsItsLanguageVariant) {
  test::PutThemeFile("flag.png", test::PlainPng(30, 20, 0xFF0000FF));
  test::PutThemeFile("de_flag.png", test::PlainPng(30, 20, 0x000000FF));
  test::ShownDialog dialog;
  ASSERT_TRUE(dialog.Make("<sprite func=\"single_install_sprite_hide\" pt=\"10,100\" img=\"flag.png\"/>"));
  skin::ISkinable* sprite = dialog.Control(skin::kCtlSingleInstallSpriteHide);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(ScreenColour(ScreenPoint(sprite->GetWindow(), 15, 10)), 0xFF0000u);
  // With the prefix "de_" set, ReloadImages is expected to show de_flag.png (black) in place of
  // flag.png (red).
  skin::SetImageLanguagePrefix("de_");
  EXPECT_TRUE(sprite->ReloadImages());
  test::PumpFor(150);
  EXPECT_EQ(ScreenColour(ScreenPoint(sprite->GetWindow(), 15, 10)), 0x000000u);
  // Clears the prefix again so that later picture loads use the plain file names.
  skin::SetImageLanguagePrefix("");
}

}  // namespace
