// The language buttons of the single install page clicked with the real
// pointer on the virtual display: the checked one changes nothing, another
// one switches the dialog's language, is checked and unchecks the
// previous one.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/config/config_query.h"
#include "core/config/launcher_config.h"
#include "core/run_mode.h"
#include "logic/language_switch.h"
#include "logic/launch_context.h"
#include "logic/page_texts.h"
#include "skin/controls/control_interfaces.h"
#include "skin/form/control_ids.h"
#include "skin/form/dialog_thread.h"
#include "skin/form/steps.h"
#include "skin/localisation/languages.h"
#include "skin/skin_form_notify.h"
#include "support/input.h"

namespace {

using namespace skin;

const DWORD kWaitLimitMs = 5000;
const int kPollMs = 20;
// Far from every dialog, so no control shows its hover look.
const POINT kPointerAway = {2, 2};
const int kButtons[] = {kCtlButtonLang1, kCtlButtonLang2, kCtlButtonLang3};

// Hands the language buttons' clicks to the language switch on the
// dialog's thread, as the launcher logic does, and counts every click.
class ClickForwarder : public ISkinFormNotify {
 public:
  void OnBtnClicked(int controlId) override {
    logic::CLanguageSwitch* target = target_;
    if (target && controlId >= kCtlButtonLang1 && controlId <= kCtlButtonLang8)
      target->OnLanguageButton(controlId);
    ++clicks_;
  }
  void OnCBNSelChange(WPARAM) override {}
  void SetTarget(logic::CLanguageSwitch* target) { target_ = target; }
  int Clicks() const { return clicks_; }

 private:
  std::atomic<logic::CLanguageSwitch*> target_{nullptr};
  std::atomic<int> clicks_{0};
};

// The network's part of each language change, recorded on the dialog's
// thread.
class NetworkRecorder : public logic::ILanguageNetwork {
 public:
  void SetDownloaderLanguage(const std::string& code) override {
    std::lock_guard<std::mutex> lock(lock_);
    calls_.push_back("language " + code);
  }
  void DownloadLicense() override {
    std::lock_guard<std::mutex> lock(lock_);
    calls_.push_back("licence");
  }
  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> lock(lock_);
    return calls_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> calls_;  // guarded by lock_
};

// What the page shows: which language button is checked and the install
// button's text.
struct Shown {
  std::vector<bool> checked;
  std::wstring installText;
  std::string code;
};

Shown ReadPage(test::DialogThread& shown, const skin::CLanguages& languages) {
  Shown page;
  shown.Run([&](CDialog& dialog) {
    for (int id : kButtons) {
      auto* button = AsControl<ISkinButton>(dialog.GetControlById(id));
      page.checked.push_back(button && button->IsChecked());
    }
    wchar_t text[128] = {};
    ::GetWindowTextW(::GetDlgItem(dialog.Window(), kCtlSingleInstallButtonInstall), text, 128);
    page.installText = text;
    page.code = languages.ChosenCode();
  });
  return page;
}

// Clicks the middle of control id and waits until the dialog's thread has
// handled one more click; false when it did not in time.
bool ClickAndWait(const test::DialogThread& shown, const ClickForwarder& clicks, int id) {
  RECT rect = {};
  ::GetWindowRect(::GetDlgItem(shown.Window(), id), &rect);
  const int before = clicks.Clicks();
  test::ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  const DWORD start = ::GetTickCount();
  while (clicks.Clicks() == before) {
    if (::GetTickCount() - start > kWaitLimitMs) return false;
    test::PumpFor(kPollMs);
  }
  test::MovePointer(kPointerAway);
  return true;
}

TEST(LanguageButtons, TheCheckedOneDoesNothingAndAnotherSwitchesTheLanguage) {
  test::MovePointer(kPointerAway);
  core::CLauncherConfig config;
  ASSERT_TRUE(config.LoadLauncherConfig());
  CLanguages languages;
  ASSERT_TRUE(languages.ReadLanguages(core::QueryElement(config.Root(), "common/languages"),
                                      config.Archive()));
  languages.SetLanguage(0, true, nullptr);
  logic::LaunchContext context;
  context.config.theme.singlePageMode = true;
  context.runMode.mode = core::rmInstall;

  ClickForwarder clicks;
  test::DialogThread shown("compact", kStepSingleInstall, 0, &clicks);
  ASSERT_NE(nullptr, shown.Window());
  logic::CPageTexts texts(context, *shown.Dialog(), languages);
  logic::CLanguageSwitch languageSwitch(context, *shown.Dialog(), languages, texts);
  texts.SetNeighbours(nullptr, &languageSwitch);
  ASSERT_TRUE(shown.Run([&](CDialog&) { texts.InitPageTexts(); }));
  NetworkRecorder network;
  languageSwitch.SetNetwork(&network);
  clicks.SetTarget(&languageSwitch);

  Shown page = ReadPage(shown, languages);
  EXPECT_EQ((std::vector<bool>{true, false, false}), page.checked);
  EXPECT_EQ(L"Install", page.installText);

  ASSERT_TRUE(ClickAndWait(shown, clicks, kCtlButtonLang1));
  page = ReadPage(shown, languages);
  EXPECT_EQ((std::vector<bool>{true, false, false}), page.checked);
  EXPECT_EQ(L"Install", page.installText);
  EXPECT_EQ("en", page.code);
  EXPECT_TRUE(network.Calls().empty());

  ASSERT_TRUE(ClickAndWait(shown, clicks, kCtlButtonLang3));
  page = ReadPage(shown, languages);
  EXPECT_EQ((std::vector<bool>{false, false, true}), page.checked);
  EXPECT_EQ(L"Installieren", page.installText);
  EXPECT_EQ("de", page.code);
  // A single-page theme asks for no licence.
  EXPECT_EQ(std::vector<std::string>{"language de"}, network.Calls());

  clicks.SetTarget(nullptr);
  shown.Run([&](CDialog&) { texts.DestroyTooltips(); });
}

}  // namespace
