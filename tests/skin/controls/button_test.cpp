// The button family on a shown dialog: sprite layouts and sizes, the
// nine-part frame, fonts per language, case modes and check box colours,
// and the looks and clicks that follow the real pointer.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "skin/controls/control_fixture.h"
#include "skin/controls/skin_button.h"
#include "skin/form/control_ids.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/string_numbers.h"

namespace {

using test::ScreenColour;
using test::ScreenPoint;

// Normal, hover, pressed and disabled colours of the four-sprite textures.
const uint32_t kNormal = 0xC00000FF, kHover = 0x00C000FF, kPressed = 0x0000C0FF,
               kDisabled = 0x808080FF;
// The default children of Button(): a single fontD element, Tahoma at -12.
const char kFont[] = "<fontD fontName=\"Tahoma\" fontSize=\"-12\"/>";

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // four.png is 60 x 30 per sprite, in four stacked colours. three.png stops after the pressed
    // colour.
    test::PutThemeFile("four.png", test::StackedPng(60, 30, {kNormal, kHover, kPressed, kDisabled}));
    test::PutThemeFile("round.png",
                       test::StackedPng(60, 60, {kNormal, kHover, kPressed, kDisabled}, true));
    test::PutThemeFile("three.png", test::StackedPng(60, 30, {kNormal, kHover, kPressed}));
  }
  // Resets the font number, because the font test changes it and later tests would otherwise
  // inherit it.
  void TearDown() override { skin::SetCurrentFontIndex(0); }
  // Wraps the raw attribute text in a buttontext element bound to "next"; the children default to
  // kFont.
  static std::string Button(const std::string& attributes, const std::string& children = kFont) {
    return "<buttontext func=\"next\" " + attributes + ">" + children + "</buttontext>";
  }
  // The dynamic_cast yields nullptr when the control was not made, which several tests check for.
  skin::CSkinButtonTextCommon* Next() {
    return dynamic_cast<skin::CSkinButtonTextCommon*>(dialog_.Control(skin::kCtlNext));
  }
  // The middle of the button's client area in screen coordinates. For a 60 x 30 button this is
  // client point 30,15.
  POINT Centre() {
    RECT client;
    ::GetClientRect(Next()->GetWindow(), &client);
    return ScreenPoint(Next()->GetWindow(), client.right / 2, client.bottom / 2);
  }
  // A dialog point well away from the buttons placed at 20,30, used to take the pointer off them.
  POINT Outside() { return ScreenPoint(dialog_.Dialog().Window(), 350, 250); }

  test::ShownDialog dialog_;
};

TEST_F(ButtonTest, FourStackedSpritesWithoutSizeTakeTheFirstSpritesSize) {
  ASSERT_TRUE(dialog_.Make(Button("pt=\"20,30\" texture=\"four.png\"")));
  ASSERT_NE(Next(), nullptr);
  RECT rect;
  Next()->GetRect(&rect);
  EXPECT_EQ(rect.left, 20);
  // With no size attribute, the button takes the first sprite's 60 x 30.
  EXPECT_EQ(rect.right - rect.left, 60);
  EXPECT_EQ(rect.bottom - rect.top, 30);
  ::GetWindowRect(Next()->GetWindow(), &rect);
  EXPECT_EQ(rect.right - rect.left, 60);
  // Texture colours are RGBA, so shifting right by 8 drops the alpha byte to match the screen's
  // RGB: 0xC00000FF becomes 0xC00000.
  EXPECT_EQ(ScreenColour(Centre()), kNormal >> 8);
}

TEST_F(ButtonTest, ThreeSpritesWithoutSizeLeaveTheButtonOut) {
  // The second button has an explicit size, to show that a size does not rescue a three-sprite
  // texture.
  ASSERT_TRUE(dialog_.Make(Button("pt=\"20,30\" texture=\"three.png\"") +
                           "<buttontext func=\"back\" pt=\"20,80\" size=\"60,30\" "
                           "texture=\"three.png\">" + std::string(kFont) + "</buttontext>"));
  EXPECT_EQ(Next(), nullptr);
  // With a size the three sprites do not make a layout either.
  EXPECT_EQ(dialog_.Control(skin::kCtlBack), nullptr);
  // Neither button was made, yet the dialog itself was.
  EXPECT_EQ(dialog_.ControlCount(), 0u);
}

// Per state: corners of 6 x 6 in four colours, edges and centre in their
// own colours, pieces apart by one pixel, states stacked.
std::string FrameTexture() {
  // Corner colours in the order top-left, top-right, bottom-left, bottom-right, as indexed below.
  const uint32_t corners[4] = {0xFF0000FF, 0xFFFF00FF, 0x00FFFFFF, 0xFF00FFFF};
  const uint32_t edge = 0x00FF00FF, centre = 0x0000FFFF;
  std::vector<test::TextureBox> boxes;
  // Pieces start at 0, 7 and 12 and are 6, 4 and 6 wide, leaving one-pixel gaps at 6 and 11.
  const int xs[3] = {0, 7, 12}, widths[3] = {6, 4, 6};
  for (int state = 0; state < 4; ++state) {
    // Each state's block starts one pixel down and 20 pixels after the previous one, so 4 states
    // fill 1 + 4 x 20 = 81 rows.
    const int top = 1 + state * 20;
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        uint32_t colour = row == 1 && column == 1 ? centre : edge;
        // For corners, (row / 2) * 2 + column / 2 maps row 2, column 0 to index 2, the bottom-left
        // colour.
        if (row != 1 && column != 1) colour = corners[(row / 2) * 2 + column / 2];
        // Every box is shifted by one pixel to keep it off the texture's border.
        boxes.push_back({1 + xs[column], top + xs[row], widths[column], widths[row], colour});
      }
    }
  }
  // 20 wide and 81 tall on a transparent background.
  return test::TexturePng(20, 81, 0x00000000, boxes);
}

TEST_F(ButtonTest, FrameTextureStretchesWithCornersAtTheirSize) {
  test::PutThemeFile("frame.png", FrameTexture());
  ASSERT_TRUE(dialog_.Make(Button("pt=\"40,40\" size=\"200,80\" texture=\"frame.png\"")));
  ASSERT_NE(Next(), nullptr);
  HWND window = Next()->GetWindow();
  struct Probe {
    int x, y;
    uint32_t rgb;
  };
  // On a 200 x 80 button, the 6-pixel corners cover columns 0..5 and 194..199 and rows 0..5 and
  // 74..79. Points just inside them (193, row 73, column 6) show the edge green, and 100,40 shows
  // the centre blue.
  const Probe probes[] = {
      {0, 0, 0xFF0000},   {5, 5, 0xFF0000},   {6, 0, 0x00FF00},   {194, 0, 0xFFFF00},
      {199, 5, 0xFFFF00}, {193, 3, 0x00FF00}, {0, 74, 0x00FFFF},  {5, 79, 0x00FFFF},
      {0, 73, 0x00FF00},  {194, 74, 0xFF00FF}, {199, 79, 0xFF00FF}, {100, 40, 0x0000FF},
  };
  for (const Probe& probe : probes)
    EXPECT_EQ(ScreenColour(ScreenPoint(window, probe.x, probe.y)), probe.rgb)
        << probe.x << "," << probe.y;
}

TEST_F(ButtonTest, FontNamesAndSizesFollowTheLanguagesFontNumber) {
  ASSERT_TRUE(dialog_.Make(
      Button("pt=\"20,30\" size=\"120,20\" text=\"Next\"",
             "<fontD fontName=\"Arial|Tahoma\" fontSize=\"-12|-14\"/>")));
  ASSERT_NE(Next(), nullptr);
  struct Case {
    int fontNumber;
    const wchar_t* face;
    LONG height;
  };
  // Font number 2 has no entry of its own and falls back to the first, Arial at -12.
  const Case cases[] = {{0, L"Arial", -12}, {1, L"Tahoma", -14}, {2, L"Arial", -12}};
  for (const Case& c : cases) {
    skin::SetCurrentFontIndex(c.fontNumber);
    // Reads the font built from the fontD element, the disabled state's font.
    HFONT font = skin::ChooseLanguageFont(Next()->StateFontOf(skin::kStateDisabled).fonts);
    LOGFONTW description = {};
    ASSERT_TRUE(::GetObjectW(font, sizeof(description), &description));
    EXPECT_STREQ(description.lfFaceName, c.face) << c.fontNumber;
    EXPECT_EQ(description.lfHeight, c.height) << c.fontNumber;
    // Every font is expected to be made with PROOF_QUALITY.
    EXPECT_EQ(description.lfQuality, PROOF_QUALITY);
  }
}

TEST_F(ButtonTest, UpperCaseModeTurnsLaterTextsToCapitals) {
  // Puts "Install now" in the string table under kStrInstall for the text set later.
  test::StringTableGuard strings(skin::kStrInstall, "Install now");
  ASSERT_TRUE(dialog_.Make(Button("pt=\"20,30\" text=\"first\"",
                                  "<fontD fontName=\"Tahoma\" fontSize=\"-12\" fontUpCase=\"upper\"/>")));
  ASSERT_NE(Next(), nullptr);
  EXPECT_EQ(Next()->Text(), L"FIRST");
  ::SetWindowTextW(Next()->GetWindow(), skin::GetString(skin::kStrInstall).c_str());
  wchar_t shown[64] = {};
  ::GetWindowTextW(Next()->GetWindow(), shown, 64);
  EXPECT_STREQ(shown, L"INSTALL NOW");
  EXPECT_EQ(Next()->Text(), L"INSTALL NOW");
  // A text button follows its text's width.
  EXPECT_TRUE(Next()->IsTextButton());
  RECT rect;
  ::GetWindowRect(Next()->GetWindow(), &rect);
  // "INSTALL NOW" is wider than 40 pixels, so the width shows the button was resized to its text.
  EXPECT_GT(rect.right - rect.left, 40);
}

// Counts the pixels of one colour on the screen inside a window.
int CountColour(HWND window, uint32_t rgb) {
  RECT client;
  ::GetClientRect(window, &client);
  int count = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x)
      if (ScreenColour(ScreenPoint(window, x, y)) == rgb) ++count;
  return count;
}

TEST_F(ButtonTest, CheckBoxTextIsDisabledColourUncheckedAndPressedColourChecked) {
  std::vector<uint32_t> boxes;
  // Eight 12 x 12 sprites, white at even places and green at odd ones.
  for (int i = 0; i < 8; ++i) boxes.push_back(i % 2 ? 0x40FF40FF : 0xFFFFFFFF);
  test::PutThemeFile("box.png", test::StackedPng(12, 12, boxes));
  // Disabled text is red (200,0,0 = 0xC80000), pressed text blue (0x0000C8), and normal and hover
  // text green.
  const std::string fonts =
      "<fontD fontName=\"Tahoma\" fontSize=\"-20\" fontBold=\"700\" fontColor=\"200,0,0\"/>"
      "<fontP fontName=\"Tahoma\" fontSize=\"-20\" fontBold=\"700\" fontColor=\"0,0,200\"/>"
      "<fontN fontName=\"Tahoma\" fontSize=\"-20\" fontBold=\"700\" fontColor=\"0,200,0\"/>"
      "<fontH fontName=\"Tahoma\" fontSize=\"-20\" fontBold=\"700\" fontColor=\"0,200,0\"/>";
  ASSERT_TRUE(dialog_.Make("<checkbox func=\"checkbox_guest\" pt=\"20,30\" size=\"200,30\" "
                           "texture=\"box.png\" text=\"HHHH\">" + fonts + "</checkbox>"));
  auto* box = dynamic_cast<skin::CSkinButtonTextCommon*>(dialog_.Control(skin::kCtlCheckboxGuest));
  ASSERT_NE(box, nullptr);
  // The pointer is moved off the box so hover plays no part in the colours counted.
  test::MovePointer(Outside());
  // Unchecked, the text shows the fontD colour and none of the pressed colour. The large bold
  // "HHHH" gives plenty of pixels to count.
  EXPECT_GT(CountColour(box->GetWindow(), 0xC80000), 10);
  EXPECT_EQ(CountColour(box->GetWindow(), 0x0000C8), 0);
  // ToggleChecked returns the new state, true here.
  EXPECT_EQ(box->ToggleChecked(), true);
  // Pumping gives the box time to repaint before the screen is read.
  test::PumpFor(150);
  EXPECT_EQ(CountColour(box->GetWindow(), 0xC80000), 0);
  EXPECT_GT(CountColour(box->GetWindow(), 0x0000C8), 10);
  // The box itself shows the checked sprite at the left edge.
  EXPECT_EQ(ScreenColour(ScreenPoint(box->GetWindow(), 6, 15)), 0x40FF40u);
}

TEST_F(ButtonTest, HoverShowsTheHoverSpriteAndLeavingRestoresIt) {
  ASSERT_TRUE(dialog_.Make(Button("pt=\"20,30\" texture=\"four.png\"")));
  // The pointer starts outside, so moving to the centre is a real entry.
  test::MovePointer(Outside());
  test::MovePointer(Centre());
  test::PumpFor(100);
  EXPECT_TRUE(Next()->IsHovered());
  EXPECT_EQ(ScreenColour(Centre()), kHover >> 8);
  test::MovePointer(Outside());
  // The system notices the leave on its mouse-tracking timer.
  test::PumpFor(800);
  EXPECT_FALSE(Next()->IsHovered());
  EXPECT_EQ(ScreenColour(Centre()), kNormal >> 8);
}

TEST_F(ButtonTest, PushedLookFollowsThePointerAndReleasingOutsideDoesNotClick) {
  // The pressed look must come and go with the pointer while the button stays held. A release
  // outside must not click, while a full click inside does.
  ASSERT_TRUE(dialog_.Make(Button("pt=\"20,30\" texture=\"four.png\"")));
  const POINT centre = Centre();
  const POINT corner = Outside();
  test::MovePointer(centre);
  test::PressLeft();
  test::PumpFor(100);
  // Pressed and still inside, the button shows the pressed sprite.
  EXPECT_EQ(ScreenColour(centre), kPressed >> 8);
  test::MovePointer(corner);
  test::PumpFor(100);
  EXPECT_NE(ScreenColour(centre), kPressed >> 8);
  test::MovePointer(centre);
  test::PumpFor(100);
  EXPECT_EQ(ScreenColour(centre), kPressed >> 8);
  test::MovePointer(corner);
  test::ReleaseLeft();
  test::PumpFor(100);
  // Releasing away from the button sends no click.
  EXPECT_TRUE(dialog_.notify.clicks.empty());
  test::ClickAt(centre);
  test::PumpFor(100);
  EXPECT_EQ(dialog_.notify.clicks, std::vector<int>{skin::kCtlNext});
}

// A second click soon after the first is a double click to the system,
// which an owner-drawn button reports as such alone: to the player it is
// a second click, such as "Back" twice to go back two pages.
TEST_F(ButtonTest, TwoQuickClicksAreTwoClicks) {
  ASSERT_TRUE(dialog_.Make(Button("pt=\"20,30\" texture=\"four.png\"")));
  test::ClickAt(Centre());
  test::ClickAt(Centre());
  test::PumpFor(100);
  // Both clicks must reach the dialog, each carrying the button's id.
  EXPECT_EQ(dialog_.notify.clicks, (std::vector<int>{skin::kCtlNext, skin::kCtlNext}));
  // After the second click, the button must not be left showing the pressed sprite.
  EXPECT_NE(ScreenColour(Centre()), kPressed >> 8);
}

TEST_F(ButtonTest, DisabledButtonShowsItsSpriteAndTakesNoClick) {
  ASSERT_TRUE(dialog_.Make(Button("pt=\"20,30\" texture=\"four.png\"")));
  Next()->SetEnabled(false);
  test::PumpFor(100);
  // The disabled sprite is drawn, and the click that follows reaches no handler.
  EXPECT_EQ(ScreenColour(Centre()), kDisabled >> 8);
  test::ClickAt(Centre());
  test::PumpFor(100);
  EXPECT_TRUE(dialog_.notify.clicks.empty());
}

TEST_F(ButtonTest, ClickOnATransparentCornerOfARoundButtonDragsTheDialog) {
  ASSERT_TRUE(dialog_.Make(Button("pt=\"100,100\" texture=\"round.png\"")));
  HWND dialog = dialog_.Dialog().Window();
  RECT before;
  ::GetWindowRect(dialog, &before);
  // Client point 3,3 lies in a transparent corner of the round sprite.
  const POINT corner = ScreenPoint(Next()->GetWindow(), 3, 3);
  test::MovePointer(corner);
  // The drag runs the system's move loop on this thread: the input comes
  // from another one while this one pumps.
  std::thread input([corner] {
    INPUT press = {};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    ::SendInput(1, &press, sizeof(press));
    // Six relative moves of 5,5 add up to the 30,30 shift expected below.
    for (int step = 1; step <= 6; ++step) {
      ::Sleep(60);
      INPUT move = {};
      move.type = INPUT_MOUSE;
      move.mi.dwFlags = MOUSEEVENTF_MOVE;
      move.mi.dx = 5;
      move.mi.dy = 5;
      ::SendInput(1, &move, sizeof(move));
    }
    ::Sleep(100);
    INPUT release = {};
    release.type = INPUT_MOUSE;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &release, sizeof(release));
  });
  // 900 ms covers the input thread's roughly 460 ms of sleeps with room to spare.
  test::PumpFor(900);
  input.join();
  test::PumpFor(100);
  RECT after;
  ::GetWindowRect(dialog, &after);
  EXPECT_TRUE(dialog_.notify.clicks.empty());
  // The drag must not leave the button pressed or count as a click.
  EXPECT_FALSE(Next()->IsPressed());
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 30);
  // The round part itself still clicks.
  test::ClickAt(Centre());
  test::PumpFor(100);
  EXPECT_EQ(dialog_.notify.clicks, std::vector<int>{skin::kCtlNext});
}

}  // namespace
