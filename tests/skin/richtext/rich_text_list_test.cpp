// Rich text into the skinned list of a shown dialog: the lines read back
// from the list are the rendered lines at the list's own line length, in
// order, and with a log every line is also in the launcher log.
#include "skin/richtext/rich_text_list.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "skin/controls/control_fixture.h"
#include "skin/controls/skin_listbox.h"
#include "skin/form/control_ids.h"
#include "skin/richtext/rich_text_renderer.h"
#include "support/temp_folder.h"

namespace {

// Covers a heading, a paragraph that wraps at 30 units, an ordered list whose second item holds a
// nested unordered list, an entity, and a closing paragraph.
const char kLicence[] =
    "<h2>End user licence</h2>By installing the game you accept these terms and the "
    "rules below.<ol><li>Play fair.</li><li>Keep &lt;it&gt; safe.<ul>"
    "<li>Never share it.</li></ul></li></ol><p>Thank you!</p>";

// Reads column 0 of each item into a 512-unit buffer, which is enough for the lines of these
// tests.
std::vector<std::wstring> ListLines(HWND list) {
  std::vector<std::wstring> lines;
  const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    LVITEMW item = {};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(std::size(text));
    ::SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    lines.emplace_back(text);
  }
  return lines;
}

class RichTextListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list's own line length is 30. For example, "By installing the game you " is 27 units,
    // and "accept" would make 33, so "accept" begins the next line.
    ASSERT_TRUE(dialog_.Make(
        "<listbox func=\"terms\" pt=\"10,10\" size=\"380,280\" fontName=\"Tahoma\" "
        "fontSize=\"-12\" fontColor=\"255,255,255\" maxCharsInLine=\"30\"/>"));
    // The cast gives null when the control at kCtlTerms is not a CSkinListBox, and the assertion
    // then stops the test.
    list_ = dynamic_cast<skin::CSkinListBox*>(dialog_.Control(skin::kCtlTerms));
    ASSERT_NE(list_, nullptr);
  }

  test::ShownDialog dialog_;
  skin::CSkinListBox* list_ = nullptr;
};

TEST_F(RichTextListTest, TheListShowsTheRenderedLinesAndTheLogHasThem) {
  test::TempFolder folder;
  const std::wstring logPath = folder / L"launcher.log";
  int made = 0;
  {
    core::CLogImplW log;
    ASSERT_TRUE(log.Open(logPath.c_str()));
    log.SetUtf8(true);
    made = skin::RenderRichText(list_->GetWindow(), kLicence, list_->MaxCharsInLine(), &log);
  }
  const std::vector<std::wstring> expected = {
      L"End user licence",
      L"",
      L"By installing the game you ",
      L"accept these terms and the ",
      L"rules below.",
      L"",
      L"  1. Play fair.",
      L"",
      L"  2. Keep <it> safe.",
      std::wstring(L"    ") + skin::kRichBullet + L"Never share it.",
      L"",
      L"",
      L"Thank you!",
  };
  EXPECT_EQ(ListLines(list_->GetWindow()), expected);
  // RenderRichText returns the number of lines it added to the list.
  EXPECT_EQ(made, static_cast<int>(expected.size()));
  EXPECT_EQ(list_->LineCount(), made);
  std::wstring logged;
  for (const std::wstring& line : expected) logged += line + L"\r\n";
  // With UTF-8 set, the log holds each line followed by CRLF, encoded as UTF-8.
  EXPECT_EQ(test::ReadFileBytes(logPath), core::WideToUtf8(logged));
}

TEST_F(RichTextListTest, WithoutALogTheLinesGoToTheListOnly) {
  // With a null log the lines go only to the list. The result is still the count, 2 here.
  EXPECT_EQ(skin::RenderRichText(list_->GetWindow(), "one<br>two", 57, nullptr), 2);
  // Index 0 inserts before the rendered lines, so "zero" ends up first.
  EXPECT_TRUE(skin::AddListLine(list_->GetWindow(), 0, L"zero"));
  EXPECT_EQ(ListLines(list_->GetWindow()), (std::vector<std::wstring>{L"zero", L"one", L"two"}));
}

}  // namespace
