// Seeded damage of theme files and of their background pictures: thousands
// of truncated and byte-flipped copies. Nothing may crash; a dialog is
// either made with whole steps or not made at all, with one of the theme's
// failure codes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "skin/form/skin_dialog.h"
#include "skin/form/theme_fixture.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "support/mutate.h"

namespace {

// Fixed seeds make every damaged copy repeatable. The picture run uses kSeed + 1 so its damage
// differs from the theme run.
const uint64_t kSeed = 0x7E3E16F0;
const int kThemeCopies = test::CampaignCount(2000, 10000);
const int kPictureCopies = test::CampaignCount(1000, 10000);

// A theme that loads whole: hex numbers, a profile, shared step text and sprite, two steps, and
// controls of several kinds, so damage can reach each reader.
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

// The only failure codes a refused theme may report.
const std::set<skin::ThemeError> kFailureCodes = {
    skin::ThemeError::kNoRegion, skin::ThemeError::kNoSteps, skin::ThemeError::kBadStep,
    skin::ThemeError::kNoWindow};

// Loads one theme text; checks the outcome is whole or nothing. True when
// the dialog was made.
bool CheckOneLoad(const std::string& text, const char* what, int copy) {
  test::ThemeDialog theme;
  // Text that no longer parses as XML counts as refused, without any dialog check.
  if (!theme.Parse(text)) return false;
  // When Create fails, nothing may remain: no window, no forms, and a code from kFailureCodes.
  if (!theme.Create()) {
    EXPECT_EQ(theme.Dialog().Window(), nullptr) << what << " " << copy;
    EXPECT_EQ(theme.Dialog().FormCount(), 0u) << what << " " << copy;
    const skin::ThemeError failure = theme.Dialog().ThemeFailure();
    EXPECT_TRUE(kFailureCodes.count(failure)) << what << " " << copy;
    return false;
  }
  for (size_t i = 0; i < theme.Dialog().FormCount(); ++i) {
    skin::CSkinForm* form = theme.Dialog().Form(i);
    EXPECT_NE(form->GetBackground(), nullptr) << what << " " << copy;
    // Stops at the first form without a background. The expectation above has already reported it.
    if (!form->GetBackground()) return true;
    // Every step is shown, so layout and painting run on the damaged theme. Size index 1 exists
    // only on step 1 of the undamaged text.
    theme.Dialog().ShowStep(form->GetNum(), 1);
  }
  // Handles the queued window messages, such as painting, while the dialog still exists.
  test::PumpMessages();
  return true;
}

TEST(ThemeDamage, DamagedThemeFilesLoadWholeOrFailWithACode) {
  test::PutThemeFile("bg.png", test::RoundedPng(60, 40, 6));
  // The undamaged theme goes through the same checks first, marked as copy -1.
  CheckOneLoad(kTheme, "original", -1);
  test::XorShift random(kSeed);
  int refused = 0;
  // The loop stops after the first failing copy, so one fault is not reported thousands of times.
  for (int i = 0; i < kThemeCopies && !HasFailure(); ++i)
    refused += !CheckOneLoad(test::Mutate(kTheme, random), "theme", i);
  test::ReportDamage("theme", kThemeCopies, refused);
}

TEST(ThemeDamage, DamagedBackgroundsLoadWholeOrFailTheStep) {
  const std::string picture = test::RoundedPng(60, 40, 6);
  test::XorShift random(kSeed + 1);
  int refused = 0;
  for (int i = 0; i < kPictureCopies && !HasFailure(); ++i) {
    test::PutThemeFile("bg.png", test::Mutate(picture, random));
    refused += !CheckOneLoad(kTheme, "picture", i);
  }
  // Restores the undamaged picture, so later tests find a whole bg.png.
  test::PutThemeFile("bg.png", picture);
  test::ReportDamage("theme_picture", kPictureCopies, refused);
}

}  // namespace
