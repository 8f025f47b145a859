// The two shipped themes load with the launcher's own readers, hold every
// control the launcher's pages address, and their textures cut into the
// pieces their controls need.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "skin/form/shipped_theme.h"
#include "skin/form/skin_dialog.h"
#include "skin/form/steps.h"
#include "skin/form/theme_values.h"
#include "skin/images/skin_bitmap.h"
#include "skin/images/skin_image.h"
#include "skin/images/sprites.h"
#include "skin/localisation/current_language.h"

namespace {

using Funcs = std::vector<std::string>;

// The pages both kinds of theme have: the message box and the uninstall
// question and result.
const Funcs kMessageBoxPage = {"close", "mblistbox_sprite_error", "mblistbox", "mblistbox_error",
                               "mbox_text_edit_caption", "mbox_edit", "mbox_link", "mbox_yes",
                               "mbox_no", "mbox_retry", "mbox_cancel", "mbox_ok"};
// Order does not matter and extra controls are allowed, because the test only checks that each
// listed func name is present on its page.
const Funcs kUninstallQuestionPage = {"close", "headline_uninstall_info", "text_wantuninstall",
                                      "text_wantuninstall_path", "cancelUninstall", "uninstall"};
// Both theme kinds share this list, the message box list and the uninstall question list.
const Funcs kUninstallResultPage = {"close", "headline_uninstall_close_info", "errors",
                                    "close_uninstall"};

// Every control each page of the multi-page installer addresses.
const std::map<int, Funcs> kClassicPages = {
    {skin::kStepTerms,
     {"close", "headline_terms_info", "language", "terms", "checkbox_guest", "portable_help",
      "disagree", "agree"}},
    {skin::kStepDestFolder,
     {"close", "headline_dest_info", "text_programwill", "folder", "change_folder", "back",
      "cancel_destfolder", "next"}},
    {skin::kStepDownload,
     {"close", "headline_download_info", "download_info", "download_progress", "applyupdate_info",
      "cancel_download"}},
    {skin::kStepCompletion,
     {"close", "headline_download_launch_info", "text_downloadcompleted", "text_clicklaunch",
      "launching_info", "launch"}},
    {skin::kStepMessageBox, kMessageBoxPage},
    {skin::kStepUninstallQuestion, kUninstallQuestionPage},
    {skin::kStepUninstallResult, kUninstallResultPage},
    {skin::kStepShortcuts,
     {"close", "headline_icons_info", "checkbox_icon_desktop", "checkbox_icon_programs",
      "back_icons", "cancel_icons", "next_icons"}},
    {skin::kStepProgress,
     {"close", "headline_progress_info", "progress_info", "progress_progress", "cancel_progress"}},
    {skin::kStepExtApps,
     {"close", "headline_extapp_info", "checkbox_extapp_1", "checkbox_extapp_2",
      "checkbox_extapp_3", "button_extapp_help_1", "button_extapp_help_2", "button_extapp_help_3",
      "back_extapp", "cancel_extapp", "next_extapp"}},
    {skin::kStepWaiting,
     {"close", "headline_firstpage_info", "firstpage_info", "cancel_firstpage"}},
};

// The single-page installer: the message box, the uninstall pages and the
// install page.
const std::map<int, Funcs> kCompactPages = {
    {skin::kStepSingleMessageBox, kMessageBoxPage},
    {skin::kStepSingleUninstallQuestion, kUninstallQuestionPage},
    {skin::kStepSingleUninstallResult, kUninstallResultPage},
    {skin::kStepSingleInstall,
     {"close", "single_install_button_cancel_update", "single_install_button_cancel",
      "single_install_button_browse", "single_install_button_install",
      "single_install_checkbox_terms", "single_install_checkbox_guest",
      "single_install_checkbox_icon_desktop", "single_install_checkbox_icon_programs",
      "single_install_button_terms", "single_install_progress",
      "single_install_text_progress_info", "single_install_text_folder",
      "single_install_sprite_hide", "single_install_spriterange_wait",
      "single_install_text_create_shortcuts", "button_lang1", "button_lang2", "button_lang3",
      "portable_help", "launch", "headline_progress_info"}},
};

// One shipped theme under test: its folder name under skins, the page table it must match, and the
// value expected of its singlePageMode switch.
struct ThemeCase {
  const char* name;
  const std::map<int, Funcs>* pages;
  bool singlePage;
};

// Every test loops over both entries and loads each theme afresh.
const ThemeCase kThemes[] = {{"classic", &kClassicPages, false}, {"compact", &kCompactPages, true}};

// For each theme, builds the dialog without showing it. It then requires one form per table entry,
// each form's step number in the table, each listed func among that form's controls, and at least
// one size per form.
TEST(ShippedThemes, EveryPageHoldsEveryControlTheLauncherAddresses) {
  for (const ThemeCase& theme : kThemes) {
    test::ShippedTheme shipped;
    ASSERT_TRUE(shipped.Load(theme.name)) << theme.name;
    skin::CDialog dialog;
    ASSERT_TRUE(dialog.CreateEmpty(::GetModuleHandleW(nullptr), shipped.Root())) << theme.name;
    // Counts must match exactly, so a theme with an extra or a lost step fails here before any
    // control is checked.
    ASSERT_EQ(dialog.FormCount(), theme.pages->size()) << theme.name;
    for (size_t i = 0; i < dialog.FormCount(); ++i) {
      const skin::CSkinForm* form = dialog.Form(i);
      std::set<std::string> present;
      // The names go into a set, so duplicate controls on a page are harmless and only membership
      // is tested.
      for (unsigned c = 0; c < form->GetControlCount(); ++c)
        present.insert(form->GetControl(c)->GetFuncName());
      // Forms are matched to table entries by step number, not by their position in the dialog.
      auto page = theme.pages->find(form->GetNum());
      ASSERT_NE(page, theme.pages->end()) << theme.name << " step " << form->GetNum();
      for (const std::string& func : page->second)
        EXPECT_TRUE(present.count(func)) << theme.name << " step " << form->GetNum() << ": " << func;
      // Every step must keep at least one size that survived the size rules.
      EXPECT_FALSE(form->Sizes().empty()) << theme.name << " step " << form->GetNum();
    }
  }
}

// Reads common/singlePageMode/@value and requires it to match ThemeCase::singlePage for that
// theme.
TEST(ShippedThemes, ThemeSwitchesMatchTheirKind) {
  for (const ThemeCase& theme : kThemes) {
    test::ShippedTheme shipped;
    ASSERT_TRUE(shipped.Load(theme.name));
    const tinyxml2::XMLElement* single =
        shipped.Root()->FirstChildElement("common")->FirstChildElement("singlePageMode");
    // The value starts as the opposite of the expected one, so the check below fails if
    // ParseThemeBool reports success without writing it.
    bool value = !theme.singlePage;
    // single is tested first, so a missing switch element fails the assertion instead of being
    // dereferenced.
    ASSERT_TRUE(single && skin::ParseThemeBool(single->Attribute("value"), &value));
    EXPECT_EQ(value, theme.singlePage) << theme.name;
  }
}

// The pieces a texture must cut into, by the element that uses it.
std::set<size_t> PieceCounts(const std::string& element, const std::string& attribute) {
  // The attribute is checked before the element, so an icon texture expects three pieces even on a
  // checkbox. Checkboxes and scrolls need eight, comboboxes six, and any other element four or
  // thirty-six.
  if (attribute == "textureIconItem" || attribute == "textureIconMain") return {3};
  if (element == "checkbox") return {8};
  if (element == "combobox") return {6};
  if (element == "scroll") return {8};
  return {4, 36};
}

// Walks the element tree depth first. For each of the three texture attributes found on an element
// or through its profile, it loads the picture as the launcher does, cuts it into sprites and
// checks the piece count against PieceCounts.
void CheckTextures(const tinyxml2::XMLElement* element, const tinyxml2::XMLElement* profiles,
                   const char* theme) {
  for (const char* attribute : {"texture", "textureIconItem", "textureIconMain"}) {
    // Built anew for each attribute. Find yields the attribute's value from the element or from
    // its profile, and nothing when neither holds it.
    const skin::CThemeAttributes attributes(element, profiles);
    if (!attributes.Find(attribute)) continue;
    // The texture may come from the profile: load it from whichever holds it.
    const tinyxml2::XMLElement* holder =
        element->Attribute(attribute) ? element : attributes.Profile();
    core::CScopedBitmap texture;
    // The failure message carries the picture value found, which names the file that did not load.
    ASSERT_TRUE(skin::LoadSkinImage(holder, attribute, texture)) << theme << " " << attributes.Find(attribute);
    skin::BitmapPixels pixels;
    ASSERT_TRUE(skin::ReadBitmapPixels(texture.Get(), pixels));
    skin::SpriteList sprites;
    // A stride of width times 4 reads the pixels as four bytes each, with rows packed and no
    // padding.
    ASSERT_TRUE(skin::CutSprites(pixels.bytes.data(), pixels.width, pixels.height, pixels.width * 4,
                                 sprites));
    // Example: a button texture that cuts into 4 or 36 pieces passes, while one that cuts into 8
    // fails.
    EXPECT_TRUE(PieceCounts(element->Name(), attribute).count(sprites.size()))
        << theme << " " << attributes.Find(attribute) << ": " << sprites.size() << " pieces";
  }
  // The recursion reaches steps and the controls inside them, so textures at every depth under
  // forms are checked.
  for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    CheckTextures(child, profiles, theme);
}

// Only the forms subtree is walked. profiles serves only to resolve textures that controls take
// from a profile.
TEST(ShippedThemes, TexturesCutIntoThePiecesTheirControlsNeed) {
  for (const ThemeCase& theme : kThemes) {
    test::ShippedTheme shipped;
    ASSERT_TRUE(shipped.Load(theme.name));
    // profiles is passed on as found, even if the theme has no profiles element.
    const tinyxml2::XMLElement* profiles = shipped.Root()->FirstChildElement("profiles");
    CheckTextures(shipped.Root()->FirstChildElement("forms"), profiles, theme.name);
  }
}

// Builds each theme twice, with no prefix and with "de_", and requires the first form's background
// to keep the same byte size but change its pixels.
TEST(ShippedThemes, GermanHeaderIsTakenWithTheGermanPrefix) {
  for (const ThemeCase& theme : kThemes) {
    std::vector<uint8_t> english, german;
    // Each pass uses a fresh ShippedTheme and dialog, because Load sets the picture language
    // prefix that the background load reads.
    for (auto [prefix, out] : {std::pair{"", &english}, std::pair{"de_", &german}}) {
      test::ShippedTheme shipped;
      ASSERT_TRUE(shipped.Load(theme.name, prefix));
      skin::CDialog dialog;
      ASSERT_TRUE(dialog.CreateEmpty(::GetModuleHandleW(nullptr), shipped.Root()));
      skin::BitmapPixels pixels;
      // Form(0) is the first form the dialog holds. Its background is the picture the language
      // prefix must change.
      ASSERT_TRUE(skin::ReadBitmapPixels(dialog.Form(0)->GetBackground(), pixels));
      *out = pixels.bytes;
    }
    // Load leaves the prefix set, so it is reset here to keep "de_" from reaching the next theme
    // and later tests.
    skin::SetImageLanguagePrefix("");
    // Equal sizes mean both pictures have the same dimensions, so the difference checked next lies
    // in the pixels themselves.
    ASSERT_EQ(english.size(), german.size()) << theme.name;
    EXPECT_NE(english, german) << theme.name;
  }
}

}  // namespace
