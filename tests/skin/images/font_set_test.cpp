/*
 * Tests font choice from a FontSet of Tahoma fonts at heights -11, -12 and -13. An index past the
 * end falls back to the first font, and a negative or omitted index uses the current language's
 * font number. Empty sets and closed entries select nothing and leave the DC's font as it was.
 * SelectLanguageFont returns a selection that restores the previous font when it ends. CopyFontSet
 * makes fonts of its own that outlive the source.
 */
#include "skin/images/font_set.h"

#include <gtest/gtest.h>

#include "skin/localisation/current_language.h"

namespace {

core::CScopedFont FontOfHeight(int height) {
  LOGFONTW description = {};
  description.lfHeight = height;
  wcscpy(description.lfFaceName, L"Tahoma");
  return core::CScopedFont(::CreateFontIndirectW(&description));
}

skin::FontSet ThreeFonts() {
  skin::FontSet fonts;
  for (int height : {-11, -12, -13}) fonts.push_back(FontOfHeight(height));
  return fonts;
}

int HeightOf(HFONT font) {
  LOGFONTW description = {};
  // GetObjectW fails on a closed handle, so an empty entry reports height 0.
  return ::GetObjectW(font, sizeof(description), &description) ? description.lfHeight : 0;
}

// Restores the font number of the current language.
class FontIndexScope {
 public:
  // The constructor saves the current font index before setting a new one, so the destructor can
  // restore it even after a test changes the index again.
  explicit FontIndexScope(int index) : old_(skin::CurrentFontIndex()) { skin::SetCurrentFontIndex(index); }
  ~FontIndexScope() { skin::SetCurrentFontIndex(old_); }

 private:
  int old_;
};

TEST(FontSet, IndexPastTheEndChoosesTheFirstFont) {
  const skin::FontSet fonts = ThreeFonts();
  core::CScopedCreatedDC dc(::CreateCompatibleDC(nullptr));
  const HGDIOBJ before = ::GetCurrentObject(dc.Get(), OBJ_FONT);
  {
    auto selection = skin::SelectLanguageFont(dc.Get(), fonts, 5);
    ASSERT_TRUE(selection);
    EXPECT_EQ(::GetCurrentObject(dc.Get(), OBJ_FONT), fonts[0].Get());
  }
  EXPECT_EQ(::GetCurrentObject(dc.Get(), OBJ_FONT), before) << "the selection ends with its scope";
}

TEST(FontSet, NegativeIndexFollowsTheCurrentLanguage) {
  const skin::FontSet fonts = ThreeFonts();
  FontIndexScope language(2);
  EXPECT_EQ(skin::ChooseLanguageFont(fonts), fonts[2].Get());
  // -7 is treated like the default argument and takes the current index, 2.
  EXPECT_EQ(skin::ChooseLanguageFont(fonts, -7), fonts[2].Get());
  EXPECT_EQ(skin::ChooseLanguageFont(fonts, 1), fonts[1].Get());
  // Index 3 is past the three fonts, so the choice falls back to fonts[0]; the scope still
  // restores the old index.
  skin::SetCurrentFontIndex(3);
  EXPECT_EQ(skin::ChooseLanguageFont(fonts), fonts[0].Get());
}

TEST(FontSet, EmptySetOrEntrySelectsNothing) {
  core::CScopedCreatedDC dc(::CreateCompatibleDC(nullptr));
  const HGDIOBJ before = ::GetCurrentObject(dc.Get(), OBJ_FONT);
  skin::FontSet empty;
  EXPECT_FALSE(skin::SelectLanguageFont(dc.Get(), empty, 0));
  skin::FontSet withHole = ThreeFonts();
  withHole[1].Close();
  // Entry 1 is closed, so selecting it fails even though the set has other fonts.
  EXPECT_FALSE(skin::SelectLanguageFont(dc.Get(), withHole, 1));
  EXPECT_EQ(::GetCurrentObject(dc.Get(), OBJ_FONT), before);
}

TEST(FontSet, CopyMakesFontsOfItsOwnAndKeepsEmptyEntries) {
  skin::FontSet source = ThreeFonts();
  source[2].Close();
  skin::FontSet target = ThreeFonts();
  target.push_back(FontOfHeight(-30));
  // The copy shrinks the target from four entries to three and gives it new handles with the same
  // heights. The closed entry stays empty.
  skin::CopyFontSet(target, source);
  ASSERT_EQ(target.size(), 3u);
  EXPECT_NE(target[0].Get(), source[0].Get());
  EXPECT_EQ(HeightOf(target[0].Get()), -11);
  EXPECT_EQ(HeightOf(target[1].Get()), -12);
  EXPECT_FALSE(target[2]);
  skin::ClearFontSet(source);
  EXPECT_TRUE(source.empty());
  // Clearing the source empties it, and the copied fonts still report their heights.
  EXPECT_EQ(HeightOf(target[1].Get()), -12) << "the copy outlives its source";
}

}  // namespace
