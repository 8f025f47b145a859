// The skinned language box on a shown dialog: three languages with their
// flags, chosen with the real pointer.
#include <gtest/gtest.h>

#include <memory>

#include "skin/controls/control_fixture.h"
#include "skin/controls/skin_combobox.h"
#include "skin/form/control_ids.h"

namespace {

using test::ScreenColour;
using test::ScreenPoint;

// One RGBA flag colour per language, in the order the items are added.
const uint32_t kFlags[3] = {0xC01010FF, 0x101010FF, 0xF0C000FF};

TEST(ComboBox, ListsThreeLanguagesWithFlagsAndReportsTheChoice) {
  // Closed looks 160 x 24 (normal, hover, dropped, disabled), then list
  // lines 160 x 20 (plain and hot).
  std::vector<test::TextureBox> boxes;
  const uint32_t looks[6] = {0x303030FF, 0x404040FF, 0x505050FF, 0x606060FF, 0x202060FF, 0x2020A0FF};
  // Closed looks at y = 1 + i x 26, 24 tall with a 2-pixel gap. The disabled one covers rows
  // 79..102.
  for (int i = 0; i < 4; ++i) boxes.push_back({1, 1 + i * 26, 160, 24, looks[i]});
  // List lines at rows 105 and 127, 20 tall, so the 148-row texture ends one row below the last.
  for (int i = 0; i < 2; ++i) boxes.push_back({1, 105 + i * 22, 160, 20, looks[4 + i]});
  test::PutThemeFile("combo.png", test::TexturePng(162, 148, 0x00000000, boxes));
  std::vector<test::TextureBox> flags;
  // 16 x 12 flags at x = 1, 19 and 37, within the 56-pixel width.
  for (int i = 0; i < 3; ++i) flags.push_back({1 + i * 18, 1, 16, 12, kFlags[i]});
  test::PutThemeFile("flags.png", test::TexturePng(56, 14, 0x00000000, flags));
  const std::string font = "fontName=\"Tahoma\" fontSize=\"-12\" fontColor=\"255,255,255\"";
  test::ShownDialog dialog;
  ASSERT_TRUE(dialog.Make("<combobox func=\"language\" pt=\"20,20\" size=\"160,120\" "
                          "texture=\"combo.png\" textureIconItem=\"flags.png\" "
                          "iconOffsetMain=\"4,6\" iconOffsetItem=\"4,4\" textOffset=\"26,0\">"
                          "<fontN " + font + "/><fontH " + font + "/><fontP " + font + "/><fontD " +
                          font + "/></combobox>"));
  auto* box = dynamic_cast<skin::CSkinComboBox*>(dialog.Control(skin::kCtlLanguage));
  ASSERT_NE(box, nullptr);
  const char* codes[3] = {"en", "de", "es"};
  const wchar_t* names[3] = {L"English", L"Deutsch", L"Espanol"};
  for (int i = 0; i < 3; ++i) {
    // Each item carries its language code and a flag number; flag i is the i-th box of flags.png.
    auto item = std::make_unique<skin::SkinComboItem>();
    item->code = codes[i];
    item->icon = i;
    // AddItem returns the new item's index, 0 to 2 here.
    EXPECT_EQ(box->AddItem(names[i], std::move(item)), i);
  }
  ::SendMessageW(box->GetWindow(), CB_SETCURSEL, 0, 0);
  test::PumpFor(100);
  HWND window = box->GetWindow();
  // With iconOffsetMain 4,6 the flag covers x 4..19 and y 6..17 of the closed box, so 10,10 falls
  // on it.
  EXPECT_EQ(ScreenColour(ScreenPoint(window, 10, 10)), kFlags[0] >> 8);
  // A click in the middle of the closed box opens the list.
  test::ClickAt(ScreenPoint(window, 80, 12));
  test::PumpFor(150);
  ASSERT_TRUE(::SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0));
  COMBOBOXINFO info = {};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(::GetComboBoxInfo(window, &info));
  // Every line shows its flag; the list has its frame.
  for (int i = 0; i < 3; ++i) {
    // Lines are expected back to back: line i starts at i times the item height.
    const int top = static_cast<int>(::SendMessageW(window, CB_GETITEMHEIGHT, 0, 0)) * i;
    RECT line;
    ::SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&line));
    EXPECT_EQ(line.top, top);
    // With iconOffsetItem 4,4, point 8,8 of each line is inside its 16 x 12 flag.
    EXPECT_EQ(ScreenColour(ScreenPoint(info.hwndList, line.left + 8, line.top + 8)), kFlags[i] >> 8) << i;
  }
  RECT list;
  ::SendMessageW(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&list));
  test::ClickAt(ScreenPoint(info.hwndList, list.left + 80, list.top + 10));
  test::PumpFor(150);
  EXPECT_EQ(::SendMessageW(window, CB_GETCURSEL, 0, 0), LRESULT{2});
  ASSERT_FALSE(dialog.notify.selections.empty());
  // The change reaches the dialog as the control id in the low word and CBN_SELCHANGE in the high
  // word.
  EXPECT_EQ(dialog.notify.selections.back(), MAKEWPARAM(skin::kCtlLanguage, CBN_SELCHANGE));
  ASSERT_NE(box->Item(2), nullptr);
  EXPECT_EQ(box->Item(2)->code, "es");
  // The pointer is moved away so no hover look covers the closed box before it is read.
  test::MovePointer(ScreenPoint(dialog.Dialog().Window(), 350, 250));
  test::PumpFor(100);
  EXPECT_EQ(ScreenColour(ScreenPoint(window, 10, 10)), kFlags[2] >> 8);
}

TEST(ComboBox, MissingTextureOrFontWithoutProfileLeavesTheBoxOut) {
  test::ShownDialog dialog;
  // Neither a texture nor fonts are given: the dialog is still made, but without the box.
  ASSERT_TRUE(dialog.Make("<combobox func=\"language\" pt=\"20,20\" size=\"160,120\"/>"));
  EXPECT_EQ(dialog.ControlCount(), 0u);
}

}  // namespace
