// Texts with values: a literal or numbered format filled with whole
// numbers, fractions and texts; a format alone stays as it is; an entry
// whose format is of another kind shows nothing.
#include "logic/text_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using logic::TextItem;

struct RenderCase {
  std::vector<TextItem> items;
  const wchar_t* text;  // null: nothing is shown
};

TEST(TextItems, TheFormatIsFilledWithItsArgumentsInOrder) {
  const RenderCase cases[] = {
      {{TextItem::Text(L"%d of %d"), TextItem::Number(3), TextItem::Number(7)}, L"3 of 7"},
      {{TextItem::Text(L"%.1f KB"), TextItem::Fraction(2.5f)}, L"2.5 KB"},
      {{TextItem::Text(L"%s (%d): %.2f%%"), TextItem::Text(L"C:\\Games"), TextItem::Number(2),
        TextItem::Fraction(99.5f)},
       L"C:\\Games (2): 99.50%"},
      {{TextItem::Text(L"100%% done")}, L"100%% done"},
      {{TextItem::Text(L"%d left"), TextItem::Text(L"two")}, L" left"},
      {{TextItem::Fraction(1.0f), TextItem::Number(1)}, nullptr},
      {{TextItem::Number(5)}, nullptr},
      {{}, nullptr},
  };
  for (const RenderCase& c : cases) {
    std::wstring text = L"(unchanged)";
    const bool shown = logic::RenderTextItems(c.items, &text);
    EXPECT_EQ(c.text != nullptr, shown) << (c.text ? c.text : L"(none)");
    EXPECT_EQ(std::wstring(c.text ? c.text : L"(unchanged)"), text);
  }
}

TEST(TextItems, AFractionKeepsItsFloat) {
  EXPECT_EQ(2048.5f, TextItem::Fraction(2048.5f).AsFloat());
  EXPECT_EQ(TextItem::kFraction, TextItem::Fraction(0.0f).kind);
}

}  // namespace
