// Every text the launcher shows fits its control in every shipped language
// and theme: the dialog made from the shipped theme with its private fonts,
// the texts written by the launcher's own page texts for each language and
// run mode, the texts with values at their largest, each measured with the
// control's font and format against the room the control gives it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/config/config_query.h"
#include "core/run_mode.h"
#include "core/text.h"
#include "logic/download_rate.h"
#include "logic/install_folder.h"
#include "logic/page_texts_fixture.h"
#include "logic/text_fit.h"
#include "skin/controls/control_interfaces.h"
#include "skin/form/control_ids.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/private_fonts.h"
#include "skin/localisation/string_numbers.h"
#include "skin/localisation/text_format.h"

namespace {

using namespace skin;
using logic::TextItem;

// The theme's switches and private fonts, read and added as the launcher
// does before it makes its dialog; the fonts go with the object.
class LauncherTheme {
 public:
  explicit LauncherTheme(const std::string& name) {
    if (!config_.LoadLauncherConfig()) return;
    core::SetArchivePrefix("skins\\" + name + "\\");
    if (!config_.LoadTheme() || !config_.ThemeCommon()) return;
    config_.ReadThemeSwitches();
    if (fonts_.UnpackFonts(config_.Archive(), core::ArchivePrefix(), nullptr))
      fonts_.InitFonts(nullptr);
    ready_ = !fonts_.Fonts().empty();
  }
  ~LauncherTheme() {
    fonts_.UninitFonts(nullptr);
    fonts_.DeleteFontFolder(nullptr);
  }
  LauncherTheme(const LauncherTheme&) = delete;
  LauncherTheme& operator=(const LauncherTheme&) = delete;

  bool Ready() const { return ready_; }
  const core::ThemeSwitches& Switches() const { return config_.theme; }
  // The folder a first installation suggests on a 64-bit system.
  std::wstring SuggestedFolder() const {
    logic::InstallFolderSources sources;
    sources.programFiles = L"C:\\Program Files (x86)";
    sources.fullName = core::Utf8ToWide(core::TextOr(config_.Common(), "fullName/text()", ""));
    return logic::SuggestInstallFolder(sources);
  }

 private:
  core::CLauncherConfig config_;
  skin::CPrivateFonts fonts_;
  bool ready_ = false;
};

// Where a text goes in a multi-page and in a single-page theme (0: the
// theme kind has no such text).
struct Place {
  int multiPage;
  int singlePage;
};
const Place kDownloadLine = {kCtlDownloadInfo, kCtlSingleInstallTextProgressInfo};
const Place kWorkLine = {kCtlProgressInfo, kCtlSingleInstallTextProgressInfo};
const Place kWaitingHeadline = {kCtlHeadlineFirstPageInfo, kCtlSingleInstallTextProgressInfo};
const Place kWorkHeadline = {kCtlHeadlineProgressInfo, kCtlHeadlineProgressInfo};
const Place kInstallHint = {0, kCtlSingleInstallTextProgressInfo};
const Place kMessageLink = {kCtlMboxLink, kCtlMboxLink};

// A client of 100 GB, in KB, received in full: the longest numbers of the
// download line.
const float kLargestKb = 104857600.0f;
const int kFullPercent = 100;
// The most pages a run numbers: terms, folder, shortcuts, three pages of
// additional applications, the assistant's work, checking, download and
// completion, and two more.
const int kMostPages = 12;

// A text the flows show with values, at its longest.
struct ShownText {
  Place place;
  int number;
  std::vector<TextItem> args;
};

const ShownText kShownTexts[] = {
    {kDownloadLine, kStrConnecting, {}},
    {kDownloadLine, kStrDownloadedOfTotalKb,
     {TextItem::Fraction(kLargestKb), TextItem::Fraction(kLargestKb)}},
    {kDownloadLine, kStrDownloadedKb, {TextItem::Fraction(kLargestKb)}},
    {kDownloadLine, kStrUnpackingPercent, {TextItem::Number(kFullPercent), TextItem::Text(L"%")}},
    {kWorkLine, kStrPercentCompleted, {TextItem::Number(kFullPercent), TextItem::Text(L"%")}},
    {kWaitingHeadline, kStrRestarting, {}},
    {kWaitingHeadline, kStrGettingServerInfo, {}},
    {kWaitingHeadline, kStrCheckingForUpdates, {}},
    {kWaitingHeadline, kStrLaunching, {}},
    {kWaitingHeadline, kStrWaitingClientData, {}},
    {kWaitingHeadline, kStrUpdating, {}},
    {kWaitingHeadline, kStrInitializing, {}},
    {kWorkHeadline, kStrUninstalling, {}},
    {kWorkHeadline, kStrUpdatingIcons, {}},
    {kWorkHeadline, kStrPreparing, {}},
    {kInstallHint, kStrReadTerms, {}},
    {kInstallHint, kStrReadyToInstall, {}},
    {kMessageLink, kStrKbLinkText, {}},
};

// The download line at its longest with the speed and the longest times
// left under it, as the update run shows them: 999.9 KB/s, then 59 min
// 59 s, 23 h 59 min and more than a day left.
std::vector<std::wstring> LongestDownloadLines() {
  const uint64_t kFastestKbRate = 1023897;  // bytes a second, shown as 999.9 KB/s
  logic::CDownloadRate rate;
  rate.AddSample(0, 0);
  rate.AddSample(kFastestKbRate * 5, 5000);
  const std::wstring progress = FormatString(
      kStrDownloadedOfTotalKb, static_cast<double>(kLargestKb), static_cast<double>(kLargestKb));
  std::vector<std::wstring> lines;
  for (uint64_t seconds : {3599ull, 86399ull, 86401ull})
    lines.push_back(progress + L"\n" + logic::RateLine(rate, seconds * kFastestKbRate));
  return lines;
}

// The font the shipped themes bring along as a private font.
const char kThemeFont[] = "Comfortaa";

// The run modes whose texts differ: the download headline and the single
// page's install button.
const int kModes[] = {core::rmInstall, core::rmUpdate, core::rmDownload, core::rmUninstaller};

void Show(logic::ITextItems& items, int id, const ShownText& shown) {
  const TextItem format = TextItem::String(shown.number);
  const std::vector<TextItem>& a = shown.args;
  if (a.empty()) items.SetTextItem(id, format, {});
  else if (a.size() == 1) items.SetTextItem(id, format, {a[0]});
  else if (a.size() == 2) items.SetTextItem(id, format, {a[0], a[1]});
  else items.SetTextItem(id, format, {a[0], a[1], a[2]});
}

std::string Quoted(const std::wstring& text) { return "\"" + core::WideToUtf8(text) + "\""; }

// The string a text shows, in the current language: "string n "format""
// (with the text after it when values were put in).
std::string StringOf(const std::wstring& text, int number) {
  if (number < 0) {
    for (int n = 1; n < kStringCount && number < 0; ++n)
      if (core::SameTextIgnoringCase(GetString(n), text)) number = n;
  }
  if (number < 0) return "text " + Quoted(text) + " (no string)";
  std::string name = "string " + std::to_string(number) + " " + Quoted(GetString(number));
  if (!core::SameTextIgnoringCase(GetString(number), text)) name += " as " + Quoted(text);
  return name;
}

// Measures the dialog's texts for one theme and collects what does not
// fit, each once.
class FitCheck {
 public:
  FitCheck(const std::string& theme, test::TextsPage& page) : theme_(theme), page_(page) {}

  // Every control of every step, and the dialog's own texts.
  void CheckAll() {
    for (size_t f = 0; f < page_.dialog.FormCount(); ++f) {
      const CSkinForm& form = *page_.dialog.Form(f);
      for (unsigned i = 0; i < form.GetControlCount(); ++i)
        Check(form.Control(i), "step " + std::to_string(form.GetNum()), -1);
    }
    Check(page_.dialog.StepText(), "page number", -1);
    Check(page_.dialog.CaptionText(), "caption", -1);
  }
  // The controls with id on every step; number is the string they show.
  void CheckId(int id, int number) {
    for (size_t f = 0; f < page_.dialog.FormCount(); ++f) {
      const CSkinForm& form = *page_.dialog.Form(f);
      for (unsigned i = 0; i < form.GetControlCount(); ++i)
        if (form.Control(i)->ControlId() == id)
          Check(form.Control(i), "step " + std::to_string(form.GetNum()), number);
    }
  }

  const std::set<std::string>& Misfits() const { return misfits_; }
  const std::set<int>& MeasuredIds() const { return measuredIds_; }
  // The faces that drew a text as the theme named them.
  const std::set<std::string>& MeasuredFaces() const { return measuredFaces_; }

 private:
  void Check(CSkinControl* control, const std::string& step, int number) {
    auto* frames = AsControl<ISkinTextFrames>(control);
    if (!frames) return;
    for (const TextFrame& frame : frames->TextFrames()) {
      const test::TextMeasure measure = test::MeasureFrame(control->Window(), frame);
      measuredIds_.insert(control->ControlId());
      if (measure.available) measuredFaces_.insert(core::WideToUtf8(measure.face));
      if (measure.Fits() && measure.RightFace()) continue;
      misfits_.insert(page_.languages.ChosenCode() + ", " + theme_ + ", " + step + ", " +
                      control->GetFuncName() + " (" + std::to_string(control->ControlId()) +
                      "): " + StringOf(frame.text, number) + " is " +
                      test::DescribeMeasure(measure));
    }
  }

  std::string theme_;
  test::TextsPage& page_;
  std::set<std::string> misfits_;
  std::set<int> measuredIds_;
  std::set<std::string> measuredFaces_;
};

// The texts of one theme in every language: for each run mode the texts
// the launcher writes, then each text with values. The languages checked
// go to codes.
void CheckTheme(const std::string& theme, std::set<int>* shownNumbers,
                std::set<std::string>* codes) {
  LauncherTheme launcher(theme);
  ASSERT_TRUE(launcher.Ready()) << theme;
  const core::ThemeSwitches& switches = launcher.Switches();
  test::TextsPage page(theme.c_str(), switches.singlePageMode, core::rmInstall);
  ASSERT_TRUE(page.Ready()) << theme;
  page.context.config.theme = switches;
  page.context.installFolder = launcher.SuggestedFolder();
  ASSERT_FALSE(page.context.installFolder.empty());
  page.pages.SetControlText(kCtlSingleInstallTextFolder, page.context.installFolder);
  page.texts.SetEditCaptionString(kStrServerUrlCaption);
  const int firstStep = page.dialog.Form(0)->GetNum();
  page.dialog.SetTotalPages(kMostPages);
  page.dialog.SetPageNumber(firstStep, kMostPages);
  page.dialog.ShowStep(firstStep, 0);

  FitCheck check(theme, page);
  for (size_t language = 0; language < page.languages.Records().size(); ++language) {
    page.languages.SetLanguage(static_cast<int>(language), false, &page.languageSwitch);
    codes->insert(page.languages.ChosenCode());
    for (int mode : kModes) {
      page.context.runMode.mode = mode;
      page.texts.InitPageTexts();
      check.CheckAll();
    }
    for (const ShownText& shown : kShownTexts) {
      const int id = switches.singlePageMode ? shown.place.singlePage : shown.place.multiPage;
      if (id == 0) continue;
      ASSERT_NE(nullptr, page.Control(id)) << theme << " has no control " << id;
      Show(page.texts, id, shown);
      check.CheckId(id, shown.number);
      shownNumbers->insert(shown.number);
    }
    for (const std::wstring& line : LongestDownloadLines()) {
      page.pages.ShowProgress(line, kFullPercent);
      check.CheckId(switches.singlePageMode ? kDownloadLine.singlePage : kDownloadLine.multiPage,
                    -1);
    }
  }
  for (const std::string& misfit : check.Misfits()) ADD_FAILURE() << misfit;
  // What a player sees first was measured (the install page's button or
  // the terms page's agree button), in the theme's own font.
  EXPECT_TRUE(check.MeasuredIds().count(switches.singlePageMode ? kCtlSingleInstallButtonInstall
                                                                : kCtlAgree))
      << theme;
  EXPECT_TRUE(check.MeasuredFaces().count(kThemeFont)) << theme;
  if (auto* step = AsControl<ISkinTextFrames>(page.dialog.StepText())) {
    EXPECT_FALSE(step->TextFrames().empty()) << theme << " shows no page number";
  }
}

TEST(TextFit, EveryTextFitsItsControlInEveryLanguageAndShippedTheme) {
  std::set<int> shownNumbers;
  std::set<std::string> codes;
  for (const char* theme : {"classic", "compact"}) CheckTheme(theme, &shownNumbers, &codes);
  EXPECT_EQ((std::set<std::string>{"de", "en", "es"}), codes);
  // Each text with values has a place in one theme at least.
  for (const ShownText& shown : kShownTexts)
    EXPECT_TRUE(shownNumbers.count(shown.number)) << "string " << shown.number << " shown nowhere";
}

// A text longer than its control is caught, also on a check box, whose
// rectangle follows its text up to the theme's width.
struct LongTextCase {
  int id;
  const wchar_t* text;
  bool fits;
};

TEST(TextFit, ATextLongerThanItsControlIsCaught) {
  const std::wstring kLong(60, L'W');
  const LongTextCase cases[] = {
      {kCtlAgree, L"OK", true},
      {kCtlAgree, kLong.c_str(), false},
      {kCtlCheckboxIconDesktop, L"Desktop", true},
      {kCtlCheckboxIconDesktop, kLong.c_str(), false},
      {kCtlHeadlineDestInfo, L"Folder", true},
      {kCtlHeadlineDestInfo, kLong.c_str(), false},
  };
  LauncherTheme launcher("classic");
  ASSERT_TRUE(launcher.Ready());
  test::TextsPage page("classic", false, core::rmInstall);
  ASSERT_TRUE(page.Ready());
  for (const LongTextCase& c : cases) {
    ::SetWindowTextW(page.Control(c.id), c.text);
    ISkinable* control = page.dialog.GetControlById(c.id);
    auto* frames = AsControl<ISkinTextFrames>(control);
    ASSERT_NE(nullptr, frames) << c.id;
    const std::vector<TextFrame> all = frames->TextFrames();
    ASSERT_FALSE(all.empty()) << c.id;
    for (const TextFrame& frame : all) {
      const test::TextMeasure measure = test::MeasureFrame(control->GetWindow(), frame);
      EXPECT_TRUE(measure.RightFace()) << c.id << " " << test::DescribeMeasure(measure);
      EXPECT_EQ(c.fits, measure.Fits()) << c.id << " " << test::DescribeMeasure(measure);
    }
  }
}

}  // namespace
