// The pages that show the launcher at work, on hidden dialogs of the
// shipped themes: the waiting page's headline, cancel button and number by
// kind, the progress of the assistant's work and of the Windows update
// package, and the single install page's controls as a work begins and
// ends.
#include "logic/pages.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "core/run_mode.h"
#include "logic/flow_fakes.h"
#include "logic/page_texts_fixture.h"
#include "skin/controls/control_interfaces.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"
#include "skin/form/waiting_kinds.h"
#include "skin/localisation/string_numbers.h"

namespace {

using namespace skin;

bool Visible(const test::TextsPage& page, int id) {
  HWND control = page.Control(id);
  return control && (::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool Enabled(const test::TextsPage& page, int id) {
  auto* button = AsControl<ISkinButton>(page.dialog.GetControlById(id));
  return button && button->IsEnabled();
}

int BarPosition(const test::TextsPage& page, int id) {
  auto* bar = AsControl<ISkinProgress>(page.dialog.GetControlById(id));
  return bar ? bar->GetPos() : -1;
}

class PagesTest : public ::testing::Test {
 protected:
  void Open(const char* theme, bool singlePage, int mode) {
    page_.reset(new test::TextsPage(theme, singlePage, mode));
    ASSERT_TRUE(page_->Ready());
    page_->pages.SetNeighbours(&page_->texts, &page_->texts);
    page_->texts.InitPageTexts();
  }
  std::unique_ptr<test::TextsPage> page_;
};

TEST_F(PagesTest, TheWaitingPageTellsWhatTheLauncherWaitsFor) {
  Open("classic", false, core::rmInstall);
  logic::CPages& pages = page_->pages;
  pages.SetWaitingPageNumbers(7, 10);
  const struct {
    int kind;
    const wchar_t* headline;
    int number;
    bool cancel;
  } cases[] = {
      {kWaitRestarting, L"Restarting", 0, false},
      {kWaitInitializing, L"Initializing", 0, true},
      {kWaitServerInfo, L"Getting Server Info", 0, true},
      {kWaitCheckingUpdates, L"Checking for Updates", 7, true},
      {kWaitLaunching, L"Launching", 10, true},
      {kWaitClientData, L"Waiting Client Data", 10, true},
      {kWaitUpdating, L"Updating", 0, false},
      {99, L"Initializing", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    pages.ShowWaitingPage(c.kind);
    EXPECT_EQ(kStepWaiting, pages.CurrentPage());
    EXPECT_EQ(c.kind, pages.WaitKind());
    EXPECT_EQ(c.headline, page_->Text(kCtlHeadlineFirstPageInfo));
    EXPECT_EQ(L"Please wait...", page_->Text(kCtlFirstPageInfo));
    EXPECT_EQ(c.number, page_->dialog.PageNumber(kStepWaiting));
    EXPECT_EQ(c.cancel, Visible(*page_, kCtlCancelFirstPage));
  }
}

// The bar and text of the progress page follow the work only while that
// page shows; the Windows update package's size may be unknown.
TEST_F(PagesTest, ProgressOfTheWorkAndOfTheUpdatePackage) {
  Open("classic", false, core::rmInstall);
  logic::CPages& pages = page_->pages;
  pages.ShowProgressPage(kStrPreparing, false);
  EXPECT_EQ(kStepProgress, pages.CurrentPage());
  EXPECT_EQ(L"Preparing", page_->Text(kCtlHeadlineProgressInfo));
  EXPECT_EQ(L"0% completed...", page_->Text(kCtlProgressInfo));
  pages.ShowWorkProgress(120);
  EXPECT_EQ(100, BarPosition(*page_, kCtlProgressProgress));
  EXPECT_EQ(L"120% completed...", page_->Text(kCtlProgressInfo));

  pages.ShowDownloadPage();
  EXPECT_EQ(L"Connecting...", page_->Text(kCtlDownloadInfo));
  pages.ShowWorkProgress(40);
  EXPECT_EQ(L"120% completed...", page_->Text(kCtlProgressInfo)) << "another page shows";

  pages.ShowKbProgress(1024000 / 2, logic::kUnknownDownloadSize);
  EXPECT_EQ(L"Downloading: 500.0 KB completed...", page_->Text(kCtlDownloadInfo));
  EXPECT_EQ(50, BarPosition(*page_, kCtlDownloadProgress));
  pages.ShowKbProgress(3 * 1024 * 1024, 4 * 1024 * 1024);
  EXPECT_EQ(L"Downloading: 3072.0 KB of 4096.0 KB completed...", page_->Text(kCtlDownloadInfo));
  EXPECT_EQ(75, BarPosition(*page_, kCtlDownloadProgress));
}

// The single install page: waiting takes the choices away and shows the
// bar; restoring gives them back, the install button only with the terms
// accepted.
TEST_F(PagesTest, TheSingleInstallPageLocksAndRestoresItsChoices) {
  Open("compact", true, core::rmInstall);
  logic::CPages& pages = page_->pages;
  const int choices[] = {kCtlSingleInstallButtonBrowse, kCtlSingleInstallButtonInstall,
                         kCtlSingleInstallCheckboxTerms, kCtlSingleInstallCheckboxIconDesktop,
                         kCtlSingleInstallCheckboxIconPrograms, kCtlSingleInstallCheckboxGuest};
  pages.ShowWaitingPage(kWaitServerInfo);
  EXPECT_EQ(kStepSingleInstall, pages.CurrentPage());
  EXPECT_EQ(L"Getting Server Info", page_->Text(kCtlSingleInstallTextProgressInfo));
  for (int id : choices) EXPECT_FALSE(Enabled(*page_, id)) << id;
  EXPECT_TRUE(Enabled(*page_, kCtlSingleInstallButtonCancel));
  EXPECT_TRUE(Visible(*page_, kCtlSingleInstallProgress));
  EXPECT_FALSE(Visible(*page_, kCtlSingleInstallButtonCancelUpdate));

  pages.RestoreInstallOptions();
  for (int id : choices)
    EXPECT_EQ(id != kCtlSingleInstallButtonInstall, Enabled(*page_, id)) << id;
  EXPECT_EQ(L"Please read Terms and Conditions", page_->Text(kCtlSingleInstallTextProgressInfo));
  pages.SetChecked(kCtlSingleInstallCheckboxTerms, true);
  pages.RestoreInstallOptions();
  EXPECT_TRUE(Enabled(*page_, kCtlSingleInstallButtonInstall));
  EXPECT_EQ(L"Ready to install", page_->Text(kCtlSingleInstallTextProgressInfo));

  pages.ShowProgressPage(kStrUninstalling, true);
  EXPECT_FALSE(Visible(*page_, kCtlSingleInstallButtonBrowse));
  EXPECT_FALSE(Visible(*page_, kCtlSingleInstallCheckboxTerms));
  EXPECT_TRUE(Visible(*page_, kCtlSingleInstallButtonInstall)) << "it cancels the removal";
  EXPECT_EQ(L"0% completed...", page_->Text(kCtlSingleInstallTextProgressInfo));
}


// The "STEP n/total" display as the player sees it on the page shown; empty
// when it does not show.
std::wstring StepText(const test::TextsPage& page) {
  skin::CSkinControl* text = page.dialog.StepText();
  if (!text || !(::GetWindowLongW(text->Window(), GWL_STYLE) & WS_VISIBLE)) return std::wstring();
  wchar_t buffer[64] = {};
  ::GetWindowTextW(text->Window(), buffer, 64);
  return buffer;
}

std::list<update::ExtAppInfo> Apps(int count) {
  std::list<update::ExtAppInfo> apps;
  for (int i = 0; i < count; ++i) {
    update::ExtAppInfo app;
    app.name = L"App " + std::to_wstring(i);
    app.exec = L"app" + std::to_wstring(i) + L".exe";
    app.help = L"Help of app " + std::to_wstring(i);
    app.sel = i % 2 == 0;
    apps.push_back(app);
  }
  return apps;
}

class ChoicePagesTest : public PagesTest {
 protected:
  void Begin(const char* theme, int mode, int apps, bool guest, bool numeration = true) {
    Open(theme, false, mode);
    page_->context.runMode.guest = guest;
    page_->context.config.theme.pageNumeration = numeration;
    page_->pages.SetFlows(nullptr, nullptr, &install_);
    page_->pages.BeginChoicePages(Apps(apps), false);
  }
  // The number the player reads on step.
  std::wstring NumberOn(int step) {
    page_->pages.ShowStep(step);
    return StepText(*page_);
  }
  logic::FakeInstall install_;
};

TEST_F(ChoicePagesTest, AnInstallationsPagesAreNumberedInTheOrderTheyCome) {
  Begin("classic", core::rmInstall, 4, false);
  EXPECT_EQ(install_.termsPages, 1);
  EXPECT_EQ(NumberOn(kStepTerms), L"STEP 1/9");
  EXPECT_EQ(NumberOn(kStepDestFolder), L"STEP 2/9");
  EXPECT_EQ(NumberOn(kStepShortcuts), L"STEP 3/9");
  page_->pages.ShowExtAppPage(0);
  EXPECT_EQ(StepText(*page_), L"STEP 4/9");
  page_->pages.ShowExtAppPage(1);
  EXPECT_EQ(StepText(*page_), L"STEP 5/9");
  EXPECT_EQ(NumberOn(kStepProgress), L"STEP 6/9");
  page_->pages.ShowWaitingPage(kWaitCheckingUpdates);
  EXPECT_EQ(StepText(*page_), L"STEP 7/9");
  EXPECT_EQ(NumberOn(kStepDownload), L"STEP 8/9");
  EXPECT_EQ(NumberOn(kStepCompletion), L"STEP 9/9");

  // Portable, chosen on the terms page: no assistant's page, the rest one
  // lower.
  page_->context.runMode.guest = true;
  page_->pages.RenumberChoicePages();
  EXPECT_EQ(NumberOn(kStepProgress), L"");
  page_->pages.ShowWaitingPage(kWaitCheckingUpdates);
  EXPECT_EQ(StepText(*page_), L"STEP 6/8");
  EXPECT_EQ(NumberOn(kStepDownload), L"STEP 7/8");
}

TEST_F(ChoicePagesTest, AnUpdateShowsNumbersOnlyWithApplicationsOrWhenTheThemeNumbers) {
  Begin("classic", core::rmUpdate, 0, false, false);
  EXPECT_EQ(NumberOn(kStepDownload), L"");
  Begin("classic", core::rmUpdate, 1, false, false);
  page_->pages.ShowExtAppPage(0);
  EXPECT_EQ(StepText(*page_), L"STEP 1/4");
  EXPECT_FALSE(Visible(*page_, kCtlBackExtApp));
  EXPECT_EQ(NumberOn(kStepDownload), L"STEP 3/4");
}

TEST_F(ChoicePagesTest, ThePageOfTheSecondIndexShowsTheLastTwoOfFiveApplications) {
  Begin("classic", core::rmInstall, 5, false);
  logic::CPages& pages = page_->pages;
  pages.ShowExtAppPage(1);
  EXPECT_EQ(kStepExtApps, pages.CurrentPage());
  EXPECT_EQ(L"App 3", page_->Text(kCtlCheckboxExtApp1));
  EXPECT_EQ(L"App 4", page_->Text(kCtlCheckboxExtApp2));
  EXPECT_TRUE(Visible(*page_, kCtlCheckboxExtApp2) && Visible(*page_, kCtlButtonExtAppHelp2));
  EXPECT_FALSE(Visible(*page_, kCtlCheckboxExtApp3) || Visible(*page_, kCtlButtonExtAppHelp3));
  EXPECT_FALSE(pages.IsChecked(kCtlCheckboxExtApp1));  // app 3 starts deselected
  EXPECT_TRUE(pages.IsChecked(kCtlCheckboxExtApp2));
  EXPECT_TRUE(Visible(*page_, kCtlBackExtApp));
  EXPECT_EQ(L"Help of app 4", pages.ExtAppHelp(1));

  // The player's clicks on the boxes are the choices of a page, kept when
  // the player leaves it either way.
  pages.ToggleExtAppChoice(kCtlCheckboxExtApp2);
  EXPECT_TRUE(pages.OnNextExtApp());
  pages.OnBackExtApp();
  EXPECT_EQ(kStepExtApps, pages.CurrentPage());
  EXPECT_EQ(L"App 0", page_->Text(kCtlCheckboxExtApp1));
  pages.ToggleExtAppChoice(kCtlCheckboxExtApp1);
  pages.OnBackExtApp();
  EXPECT_EQ(kStepShortcuts, pages.CurrentPage());
  // On another page a box stands for no application.
  const bool before = pages.IsChecked(kCtlCheckboxExtApp1);
  pages.ToggleExtAppChoice(kCtlCheckboxExtApp1);
  EXPECT_EQ(before, pages.IsChecked(kCtlCheckboxExtApp1));
  std::vector<bool> chosen;
  for (const update::ExtAppInfo& app : pages.OfferedExtApps()) chosen.push_back(app.sel);
  EXPECT_EQ(chosen, (std::vector<bool>{false, false, true, false, false}));
}

// The applications' check boxes change the choice only where the page
// shows an application: not on another page, not on an empty row.
TEST_F(ChoicePagesTest, AClickOnAnApplicationsBoxChangesItsChoiceOnItsPageOnly) {
  Begin("classic", core::rmInstall, 4, false);
  logic::CPages& pages = page_->pages;
  EXPECT_FALSE(pages.ToggleExtAppChoice(kCtlCheckboxExtApp1));  // the terms page
  pages.ShowExtAppPage(1);
  EXPECT_FALSE(pages.IsChecked(kCtlCheckboxExtApp1));  // app 3
  EXPECT_TRUE(pages.ToggleExtAppChoice(kCtlCheckboxExtApp1));
  EXPECT_TRUE(pages.IsChecked(kCtlCheckboxExtApp1));
  EXPECT_FALSE(pages.ToggleExtAppChoice(kCtlCheckboxExtApp2));  // no fifth application
  EXPECT_FALSE(pages.ToggleExtAppChoice(kCtlCheckboxExtApp3 + 1));
  pages.OnBackExtApp();
  EXPECT_TRUE(pages.OfferedExtApps()[3].sel);
}

}  // namespace
