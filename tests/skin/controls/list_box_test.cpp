// The skinned list with 200 lines on a shown dialog: the wheel, the keys,
// a drag of the thumb and a press on the track each set the first line
// shown and put the thumb where that line belongs.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "skin/controls/control_fixture.h"
#include "skin/controls/skin_listbox.h"
#include "skin/form/control_ids.h"

namespace {

using test::ScreenPoint;

const int kLines = 200;
// fontSize -12 gives lines of 17 pixels; 170 pixels hold ten of them.
const int kLinesPerPage = 10;
const int kLastTop = kLines - kLinesPerPage;
// The scroll bar: arrows of 12 x 12, a track of 12 x 100, a thumb of 12 x 20.
const int kTrackTop = 12;
const int kFreeTravel = 80;

std::string ScrollTexture() {
  std::vector<test::TextureBox> boxes;
  for (int i = 0; i < 3; ++i) boxes.push_back({1 + i * 14, 1, 12, 12, 0xA0A0A0FF});
  for (int i = 0; i < 3; ++i) boxes.push_back({1 + i * 14, 15, 12, 12, 0x808080FF});
  boxes.push_back({1, 29, 12, 100, 0x303030FF});
  boxes.push_back({15, 29, 12, 20, 0xF0F0F0FF});
  return test::TexturePng(44, 130, 0x00000000, boxes);
}

class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::PutThemeFile("scroll.png", ScrollTexture());
    ASSERT_TRUE(dialog_.Make(
        "<listbox func=\"terms\" pt=\"20,20\" size=\"200,170\" fontName=\"Tahoma\" fontSize=\"-12\" "
        "fontColor=\"255,255,255\"><scroll pt=\"230,20\" texture=\"scroll.png\"/></listbox>"));
    list_ = dynamic_cast<skin::CSkinListBox*>(dialog_.Control(skin::kCtlTerms));
    ASSERT_NE(list_, nullptr);
    ASSERT_NE(list_->ScrollBar(), nullptr);
    for (int i = 0; i < kLines; ++i) {
      std::wstring text = L"Line " + std::to_wstring(i);
      LVITEMW item = {};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = &text[0];
      ::SendMessageW(list_->GetWindow(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    test::PumpFor(100);
  }
  // The thumb's place for a first line.
  static int ThumbFor(int top) { return kTrackTop + kFreeTravel * top / kLastTop; }
  void Expect(int top) {
    EXPECT_EQ(list_->TopIndex(), top);
    EXPECT_EQ(list_->ScrollBar()->Position(), top);
    EXPECT_EQ(list_->ScrollBar()->ThumbTop(), ThumbFor(top));
  }
  POINT InList(int y) { return ScreenPoint(list_->GetWindow(), 50, y); }
  POINT InBar(int y) { return ScreenPoint(list_->ScrollBar()->GetWindow(), 6, y); }

  test::ShownDialog dialog_;
  skin::CSkinListBox* list_ = nullptr;
};

TEST_F(ListBoxTest, LinesPagesAndTheScrollBarFollowTheContents) {
  EXPECT_EQ(list_->LineHeight(), 17);
  EXPECT_EQ(list_->LinesPerPage(), kLinesPerPage);
  EXPECT_EQ(list_->LineCount(), kLines);
  EXPECT_TRUE(::IsWindowVisible(list_->ScrollBar()->GetWindow()));
  Expect(0);
  ::SendMessageW(list_->GetWindow(), LVM_DELETEALLITEMS, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(list_->ScrollBar()->GetWindow()));
}

TEST_F(ListBoxTest, WheelAndKeysMoveTheFirstLine) {
  test::ClickAt(InList(5));
  EXPECT_EQ(::GetFocus(), list_->GetWindow());
  test::TurnWheel(-1);
  Expect(3);
  test::PressKey(VK_NEXT);
  Expect(3 + kLinesPerPage);
  test::PressKey(VK_END);
  Expect(kLastTop);
  test::PressKey(VK_NEXT);
  Expect(kLastTop);
  test::TurnWheel(1);
  Expect(kLastTop - 3);
  test::PressKey(VK_HOME);
  Expect(0);
  test::PressKey(VK_UP);
  Expect(0);
  test::PressKey(VK_DOWN);
  Expect(1);
}

TEST_F(ListBoxTest, DraggingTheThumbSetsTheLineOfItsWholePercentage) {
  test::MovePointer(InBar(kTrackTop + 10));
  test::PressLeft();
  EXPECT_TRUE(list_->ScrollBar()->IsDragging());
  test::MovePointer(InBar(kTrackTop + 10 + 40));
  // While dragged the thumb stays under the pointer: 40 of 80 pixels is 50
  // percent of the 190 first lines.
  EXPECT_EQ(list_->ScrollBar()->ThumbTop(), kTrackTop + 40);
  EXPECT_EQ(list_->TopIndex(), 95);
  test::ReleaseLeft();
  EXPECT_FALSE(list_->ScrollBar()->IsDragging());
  Expect(95);
}

TEST_F(ListBoxTest, PressOnTheTrackPagesTowardsThePointer) {
  test::ClickAt(InBar(100));
  Expect(kLinesPerPage);
  test::ClickAt(InBar(kTrackTop + 2));
  Expect(0);
  test::ClickAt(InBar(118));  // the down arrow
  Expect(1);
  test::ClickAt(InBar(5));  // the up arrow
  Expect(0);
}

TEST_F(ListBoxTest, HoldingTheTrackRepeatsUntilTheThumbReachesThePointer) {
  test::MovePointer(InBar(100));
  test::PressLeft();
  test::PumpFor(2500);
  test::ReleaseLeft();
  // The thumb stops once it is under the pointer (y 100 of the track).
  const int thumb = list_->ScrollBar()->ThumbTop();
  EXPECT_LE(thumb, 100);
  EXPECT_GT(thumb + 20, 100);
  EXPECT_EQ(thumb, ThumbFor(list_->TopIndex()));
}

TEST_F(ListBoxTest, ClickSelectsTheVisibleLineUnderThePointer) {
  // The wheel goes to the window with the focus: the list gets it first.
  test::ClickAt(InList(5));
  test::TurnWheel(-1);
  ASSERT_EQ(list_->TopIndex(), 3);
  test::ClickAt(InList(17 * 2 + 5));
  EXPECT_EQ(::SendMessageW(list_->GetWindow(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED),
            LRESULT{5});
}

}  // namespace
