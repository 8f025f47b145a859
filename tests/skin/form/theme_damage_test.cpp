// Seeded damage of theme files and of their background pictures: thousands
// of truncated and byte-flipped copies. Nothing may crash; a dialog is
// either made with whole steps or not made at all, with one of the theme's
// failure codes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "skin/form/skin_dialog.h"
#include "skin/form/theme_fixture.h"
#include "support/mutate.h"

namespace {

const uint64_t kSeed = 0x7E3E16F0;
const int kThemeCopies = 2000;
const int kPictureCopies = 1000;

const char kTheme[] =
    "<config><common><region useAlpha=\"true\" alphaSense=\"0x80\" clrTrans=\"1,2,3\"/>"
    "<animation use=\"true\" timerElapse=\"0x20\"/></common>"
    "<profiles><p size=\"20,10\"><fontN fontColor=\"9,9,9\"/></p></profiles>"
    "<forms><text_caption pt=\"4,2\" size=\"40,10\" fontColor=\"255,255,255\"/>"
    "<text_step pt=\"40,2\" size=\"20,10\"/><sprite_stepbg pt=\"40,2\" img=\"bg.png\"/>"
    "<step num=\"1\" img=\"bg.png\" size0=\"60,40\" size1=\"60,30\" down=\"4\">"
    "<buttontext func=\"next\" profile=\"p\" pt=\"5,20\" text=\"Next\"/>"
    "<text func=\"caption\" pt=\"5,5\" size=\"30,10\"/><combobox func=\"language\"/>"
    "<listbox func=\"terms\" size=\"30,10\"/><edit func=\"folder\" size=\"30,10\"/>"
    "<spriteRange func=\"single_install_spriterange_wait\"/></step>"
    "<step num=\"2\" img=\"bg.png\" size0=\"60,40\"/></forms></config>";

const std::set<skin::ThemeError> kFailureCodes = {
    skin::ThemeError::kNoRegion, skin::ThemeError::kNoSteps, skin::ThemeError::kBadStep,
    skin::ThemeError::kNoWindow};

// Loads one theme text; checks the outcome is whole or nothing.
void CheckOneLoad(const std::string& text, const char* what, int copy) {
  test::ThemeDialog theme;
  if (!theme.Parse(text)) return;
  if (!theme.Create()) {
    EXPECT_EQ(theme.Dialog().Window(), nullptr) << what << " " << copy;
    EXPECT_EQ(theme.Dialog().FormCount(), 0u) << what << " " << copy;
    const skin::ThemeError failure = theme.Dialog().ThemeFailure();
    EXPECT_TRUE(kFailureCodes.count(failure)) << what << " " << copy;
    return;
  }
  for (size_t i = 0; i < theme.Dialog().FormCount(); ++i) {
    skin::CSkinForm* form = theme.Dialog().Form(i);
    ASSERT_NE(form->GetBackground(), nullptr) << what << " " << copy;
    theme.Dialog().ShowStep(form->GetNum(), 1);
  }
  test::PumpMessages();
}

TEST(ThemeDamage, DamagedThemeFilesLoadWholeOrFailWithACode) {
  test::PutThemeFile("bg.png", test::RoundedPng(60, 40, 6));
  CheckOneLoad(kTheme, "original", -1);
  test::XorShift random(kSeed);
  for (int i = 0; i < kThemeCopies; ++i) CheckOneLoad(test::Mutate(kTheme, random), "theme", i);
}

TEST(ThemeDamage, DamagedBackgroundsLoadWholeOrFailTheStep) {
  const std::string picture = test::RoundedPng(60, 40, 6);
  test::XorShift random(kSeed + 1);
  for (int i = 0; i < kPictureCopies; ++i) {
    test::PutThemeFile("bg.png", test::Mutate(picture, random));
    CheckOneLoad(kTheme, "picture", i);
  }
  test::PutThemeFile("bg.png", picture);
}

}  // namespace
