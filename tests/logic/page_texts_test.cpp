// The page texts on hidden dialogs of the shipped themes: the controls the
// launcher needs, every control's text in English and after a switch to
// German, texts with values rendered again in the new language (and in
// English when a translation does not fit them), the language box, the
// portable tooltip and the install page's options.
#include "logic/page_texts.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "core/run_mode.h"
#include "logic/page_texts_fixture.h"
#include "skin/controls/control_interfaces.h"
#include "skin/controls/skin_combobox.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/localisation_fixture.h"
#include "skin/localisation/string_numbers.h"

namespace {

using namespace skin;
using logic::TextItem;

// One case of CheckSkinControls: a theme, its page mode, the control pruned from it, and the
// message expected back.
struct CheckCase {
  const char* theme;
  bool singlePage;
  const char* dropped;     // the control left out of the theme, or null
  const wchar_t* failure;  // null: every control is there
};

TEST(PageTexts, TheControlsTheLauncherNeedsAreChecked) {
  const CheckCase cases[] = {
      {"classic", false, nullptr, nullptr},
      {"compact", true, nullptr, nullptr},
      {"classic", false, "terms", L"Failed create terms listbox"},
      {"classic", true, "terms", nullptr},
      {"compact", false, nullptr, L"Failed create terms listbox"},
      {"classic", false, "mblistbox", L"Failed create mbox listbox"},
      {"compact", true, "mblistbox", L"Failed create mbox listbox"},
      {"classic", false, "errors", L"Failed create errors listbox"},
      {"classic", false, "folder", L"Failed"},
      {"classic", false, "download_info", logic::kSkinCheckFailed},
      {"classic", true, "download_info", nullptr},
      {"compact", true, "mbox_retry", logic::kSkinCheckFailed},
  };
  // As the cases show, dropping "terms" or "download_info" fails the classic theme only in
  // multi-page mode, and the compact theme fails in multi-page mode even unpruned.
  for (const CheckCase& c : cases) {
    // Labels failures, such as "classic single without terms".
    const std::string where = std::string(c.theme) + (c.singlePage ? " single" : " multi") +
                              " without " + (c.dropped ? c.dropped : "nothing");
    test::TextsPage page(c.theme, c.singlePage, core::rmInstall, c.dropped);
    ASSERT_TRUE(page.Ready()) << where;
    // Null on either side is printed as "(none)", so a missing or unexpected failure shows up as a
    // readable mismatch.
    const wchar_t* failure = page.texts.CheckSkinControls();
    EXPECT_EQ(std::wstring(c.failure ? c.failure : L"(none)"),
              std::wstring(failure ? failure : L"(none)"))
        << where;
  }
}

// A control's expected English text in one theme, page mode and run mode.
struct TextCase {
  const char* theme;
  bool singlePage;
  int mode;
  int id;
  const wchar_t* text;
};

TEST(PageTexts, EveryControlSaysItsEnglishText) {
  const TextCase cases[] = {
      {"classic", false, core::rmInstall, kCtlAgree, L"I agree"},
      {"classic", false, core::rmInstall, kCtlDisagree, L"I disagree"},
      {"classic", false, core::rmInstall, kCtlBack, L"< Back"},
      {"classic", false, core::rmInstall, kCtlNextIcons, L"Next >"},
      {"classic", false, core::rmInstall, kCtlCancelDownload, L"Cancel"},
      {"classic", false, core::rmInstall, kCtlHeadlineDownloadInfo, L"Installing"},
      {"classic", false, core::rmUpdate, kCtlHeadlineDownloadInfo, L"Updating"},
      {"classic", false, core::rmDownload, kCtlHeadlineDownloadInfo, L"Downloading"},
      {"classic", false, core::rmInstall, kCtlTextProgramWill, L"The Program will be installed in:"},
      {"classic", false, core::rmInstall, kCtlMboxOk, L"Ok"},
      {"compact", true, core::rmInstall, kCtlSingleInstallButtonInstall, L"Install"},
      {"compact", true, core::rmUninstaller, kCtlSingleInstallButtonInstall, L"Cancel"},
      {"compact", true, core::rmInstall, kCtlSingleInstallCheckboxGuest, L"Portable"},
      {"compact", true, core::rmInstall, kCtlSingleInstallCheckboxIconDesktop,
       L"Create desktop shortcuts"},
      {"compact", true, core::rmInstall, kCtlSingleInstallTextCreateShortcuts,
       L"Installation settings"},
      {"compact", true, core::rmUninstaller, kCtlTextWantUninstall,
       L"Do you really want to uninstall?"},
      {"compact", true, core::rmUninstaller, kCtlTextWantUninstallPath, L"C:\\Games\\Talvex"},
  };
  // A fresh page per case, so no mode or text carries over: the download headline reads
  // Installing, Updating or Downloading by mode, and in uninstaller mode the install button reads
  // Cancel and the path text is the fixture's install folder.
  for (const TextCase& c : cases) {
    test::TextsPage page(c.theme, c.singlePage, c.mode);
    ASSERT_TRUE(page.Ready()) << c.theme;
    // The control must exist before its text is compared, so a missing one fails the case by its
    // id.
    ASSERT_NE(nullptr, page.Control(c.id)) << c.theme << " " << c.id;
    EXPECT_TRUE(page.texts.InitPageTexts());
    EXPECT_EQ(std::wstring(c.text), page.Text(c.id)) << c.theme << " mode " << c.mode << " id " << c.id;
  }
}

TEST(PageTexts, TheBackAndNextButtonsGoWithoutArrowsWhenTheThemeSaysSo) {
  test::TextsPage page("classic", false, core::rmInstall);
  ASSERT_TRUE(page.Ready());
  // Changed after the page is built but before InitPageTexts, which then leaves the arrows out.
  page.context.config.theme.backNextArrowsInText = false;
  page.texts.InitPageTexts();
  EXPECT_EQ(L"Back", page.Text(kCtlBack));
  EXPECT_EQ(L"Next", page.Text(kCtlNext));
}

// The download line as the update run sets it: 1.5 KB of 2048 KB.
void ShowProgress(test::TextsPage& page) {
  // The values are given as fractions; the English format renders each with one decimal, giving
  // "2048.0".
  page.texts.SetTextItem(kCtlDownloadInfo, TextItem::String(kStrDownloadedOfTotalKb),
                         {TextItem::Fraction(1.5f), TextItem::Fraction(2048.0f)});
}
const wchar_t kEnglishProgress[] = L"Downloading: 1.5 KB of 2048.0 KB completed...";

// The combo box lists the languages with their items, and a selection in
// it switches the dialog's texts, also the one that carries values.
TEST(PageTexts, ChoosingGermanInTheBoxRendersTheProgressTextInGermanWithTheSameNumbers) {
  test::TextsPage page("classic", false, core::rmInstall);
  ASSERT_TRUE(page.Ready());
  page.texts.InitPageTexts();
  // The English progress line first, to compare against after the switch.
  ShowProgress(page);
  EXPECT_EQ(kEnglishProgress, page.Text(kCtlDownloadInfo));

  HWND box = page.Control(kCtlLanguage);
  ASSERT_NE(nullptr, box);
  // Three languages fill the box, English selected at index 0 and German at record test::kGerman,
  // whose item code is "de".
  ASSERT_EQ(3, ::SendMessageW(box, CB_GETCOUNT, 0, 0));
  auto* combo = dynamic_cast<CSkinComboBox*>(page.dialog.GetControlById(kCtlLanguage));
  ASSERT_NE(nullptr, combo);
  ASSERT_NE(nullptr, combo->Item(test::kGerman));
  EXPECT_EQ("de", combo->Item(test::kGerman)->code);
  EXPECT_EQ(0, ::SendMessageW(box, CB_GETCURSEL, 0, 0));

  ::SendMessageW(box, CB_SETCURSEL, test::kGerman, 0);
  // The low word of wParam names the control and the high word the notification; the selection set
  // just above is what the switch applies, so the progress line is rendered again with the same
  // 1.5 and 2048.0.
  page.languageSwitch.OnCBNSelChange(MAKEWPARAM(kCtlLanguage, CBN_SELCHANGE));
  EXPECT_EQ("de", page.languages.ChosenCode());
  EXPECT_EQ(L"1.5 KB von 2048.0 KB heruntergeladen...", page.Text(kCtlDownloadInfo));
  EXPECT_EQ(L"Ich stimme zu", page.Text(kCtlAgree));
  EXPECT_EQ(L"< Zur\u00fcck", page.Text(kCtlBack));
  // The box is filled once.
  EXPECT_EQ(3, ::SendMessageW(box, CB_GETCOUNT, 0, 0));
}

TEST(PageTexts, ASelectionInAnotherBoxChangesNothing) {
  test::TextsPage page("classic", false, core::rmInstall);
  ASSERT_TRUE(page.Ready());
  page.texts.InitPageTexts();
  ::SendMessageW(page.Control(kCtlLanguage), CB_SETCURSEL, test::kGerman, 0);
  // wParam names kCtlAgree, so the handler ignores the German selection sitting in the language
  // box.
  page.languageSwitch.OnCBNSelChange(MAKEWPARAM(kCtlAgree, CBN_SELCHANGE));
  EXPECT_EQ("en", page.languages.ChosenCode());
  EXPECT_EQ(L"I agree", page.Text(kCtlAgree));
}

// Only two languages, so German sits at index 1 here, which SetLanguage(1, ...) below selects.
const char kHostileList[] =
    "<languages>"
    "<enable lang=\"en\" file=\"en.lso\" long=\"English\" locale=\"en\" id=\"826\" icon=\"0\"/>"
    "<enable lang=\"de\" file=\"de.lso\" long=\"Deutsch\" locale=\"de\" id=\"276\" icon=\"2\"/>"
    "</languages>";

TEST(PageTexts, ATranslationThatDoesNotFitTheValuesShowsTheEnglishText) {
  test::TextsPage page("classic", false, core::rmInstall);
  ASSERT_TRUE(page.Ready());
  // Apart from the progress format, both tables hold the texts test::NumberedTexts produces;
  // kCtlAgree reading "de 43" after the switch shows the German table is in use.
  std::vector<std::string> english = test::NumberedTexts(kStringCount, "en");
  english[kStrDownloadedOfTotalKb] = "Downloading: %.1f KB of %.1f KB completed...";
  std::vector<std::string> german = test::NumberedTexts(kStringCount, "de");
  // The German format's %n and two %s do not fit the two fraction values, so the progress line
  // stays in English while the other texts switch.
  german[kStrDownloadedOfTotalKb] = "Herunterladen: %n %s %s";
  core::CArchiveHelperRar archive;
  archive.Put("en.lso", test::LsoBytes(english));
  archive.Put("de.lso", test::LsoBytes(german));
  ASSERT_TRUE(page.UseLanguages(kHostileList, archive));
  page.texts.InitPageTexts();
  ShowProgress(page);

  // Passing the language switch makes the change render the dialog's texts again, as the
  // expectations below show.
  page.languages.SetLanguage(1, false, &page.languageSwitch);
  EXPECT_EQ(L"de 43", page.Text(kCtlAgree));
  EXPECT_EQ(kEnglishProgress, page.Text(kCtlDownloadInfo));
}

TEST(PageTexts, TheMessageBoxEditCaptionFollowsTheLanguage) {
  test::TextsPage page("compact", true, core::rmUpdate);
  ASSERT_TRUE(page.Ready());
  page.texts.InitPageTexts();
  // The caption is empty until SetEditCaptionString names a string; from then on it is rendered
  // again on a language change.
  EXPECT_EQ(L"", page.Text(kCtlMboxTextEditCaption));
  page.texts.SetEditCaptionString(kStrServerUrlCaption);
  const std::wstring english = page.Text(kCtlMboxTextEditCaption);
  // The search checks the English caption without depending on its whole wording.
  EXPECT_NE(std::wstring::npos, english.find(L"server URL")) << english;
  page.languages.SetLanguage(test::kGerman, false, &page.languageSwitch);
  EXPECT_NE(english, page.Text(kCtlMboxTextEditCaption));
  EXPECT_FALSE(page.Text(kCtlMboxTextEditCaption).empty());
}

// Reads a tool's text: tools are keyed by the dialog's window and the control's handle as uId, and
// TTM_GETTEXTW takes the buffer size of 1024 characters in wParam.
std::wstring ToolText(HWND tooltip, HWND dialog, HWND tool) {
  wchar_t text[1024] = {};
  TTTOOLINFOW info = {};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = dialog;
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.lpszText = text;
  ::SendMessageW(tooltip, TTM_GETTEXTW, sizeof(text) / sizeof(text[0]),
                 reinterpret_cast<LPARAM>(&info));
  return text;
}

TEST(PageTexts, ThePortableCheckBoxExplainsItselfInATooltip) {
  test::TextsPage page("compact", true, core::rmInstall);
  ASSERT_TRUE(page.Ready());
  page.texts.InitPageTexts();
  // The tooltip is owned by the dialog, holds one tool for the portable check box and wraps at 800
  // pixels.
  HWND first = page.texts.Tooltip();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(page.dialog.Window(), ::GetWindow(first, GW_OWNER));
  EXPECT_EQ(1, ::SendMessageW(first, TTM_GETTOOLCOUNT, 0, 0));
  EXPECT_EQ(800, ::SendMessageW(first, TTM_GETMAXTIPWIDTH, 0, 0));
  const std::wstring text =
      ToolText(first, page.dialog.Window(), page.Control(kCtlSingleInstallCheckboxGuest));
  EXPECT_EQ(0u, text.find(L"For portable installation choose a folder")) << text;

  // A language change makes a new one in place of the old.
  page.languages.SetLanguage(test::kGerman, false, &page.languageSwitch);
  // The old tooltip window is destroyed, and the new one's text differs from the English one.
  EXPECT_FALSE(::IsWindow(first));
  ASSERT_NE(nullptr, page.texts.Tooltip());
  EXPECT_NE(text, ToolText(page.texts.Tooltip(), page.dialog.Window(),
                           page.Control(kCtlSingleInstallCheckboxGuest)));
}

TEST(PageTexts, AThemeWithoutThePortableCheckBoxHasNoTooltip) {
  // Dropping by func removes the portable check box, so InitPageTexts makes no tooltip.
  test::TextsPage page("compact", true, core::rmInstall, "single_install_checkbox_guest");
  ASSERT_TRUE(page.Ready());
  page.texts.InitPageTexts();
  EXPECT_EQ(nullptr, page.texts.Tooltip());
}

// Outer height from the window rectangle, title and borders included.
int WindowHeight(HWND window) {
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  return rect.bottom - rect.top;
}

// The settings of the single install page and the page's height: 380 with
// them, 248 without (the compact theme's sizes 3 and 0).
TEST(PageTexts, TheInstallOptionsShowAndHideWithThePage) {
  // Every control of the install settings; each must follow the page's visibility.
  const int kOptions[] = {kCtlSingleInstallCheckboxIconDesktop,
                          kCtlSingleInstallCheckboxIconPrograms,
                          kCtlSingleInstallTextCreateShortcuts, kCtlSingleInstallCheckboxGuest,
                          kCtlSingleInstallSpriteHide};
  test::TextsPage page("compact", true, core::rmInstall);
  ASSERT_TRUE(page.Ready());
  // Showing the options also puts the dialog on the single install step.
  page.texts.ShowInstallOptions(true);
  EXPECT_EQ(kStepSingleInstall, page.dialog.CurrentStep());
  EXPECT_EQ(380, WindowHeight(page.dialog.Window()));
  for (int id : kOptions) EXPECT_TRUE(page.dialog.GetControlById(id)->IsVisible()) << id;

  page.texts.ShowInstallOptions(false);
  EXPECT_EQ(248, WindowHeight(page.dialog.Window()));
  for (int id : kOptions) EXPECT_FALSE(page.dialog.GetControlById(id)->IsVisible()) << id;
}

TEST(PageTexts, TheLanguageControlsCanBeDisabledAndEnabledAgain) {
  test::TextsPage classic("classic", false, core::rmInstall);
  test::TextsPage compact("compact", true, core::rmInstall);
  ASSERT_TRUE(classic.Ready() && compact.Ready());
  const int kButtons[] = {kCtlButtonLang1, kCtlButtonLang2, kCtlButtonLang3};
  // Disable first, then enable, so each state is checked; the classic theme has a language combo
  // box, the compact one three language buttons.
  for (bool enabled : {false, true}) {
    classic.texts.SetLanguageControlsEnabled(enabled);
    compact.texts.SetLanguageControlsEnabled(enabled);
    EXPECT_EQ(enabled, ::IsWindowEnabled(classic.Control(kCtlLanguage)) != FALSE);
    for (int id : kButtons) {
      auto* button = AsControl<ISkinButton>(compact.dialog.GetControlById(id));
      ASSERT_NE(nullptr, button) << id;
      EXPECT_EQ(enabled, button->IsEnabled()) << id;
    }
  }
}

}  // namespace
