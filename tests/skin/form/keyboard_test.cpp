// The keyboard on pages of the shipped themes, with real key input on the
// virtual display: Tab and Shift+Tab in reading order, Space and Enter on
// the focused button, Enter that presses nothing, Esc as the caption close,
// and the focus mark on screen. Each dialog runs on its own thread, as in
// the launcher, while the test presses the keys.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "skin/form/control_ids.h"
#include "skin/form/dialog_thread.h"
#include "skin/form/steps.h"
#include "support/input.h"
#include "support/screen_pixels.h"

namespace {

using namespace skin;

const DWORD kWaitLimitMs = 5000;
const int kPollMs = 20;
const int kInputSettleMs = 60;
// Time for a page to paint after a change that the test cannot observe.
const int kPaintSettleMs = 300;
// Far from every dialog, so no control shows its hover look.
const POINT kPointerAway = {2, 2};
// A focus mark runs around a control: far more pixels than a stray one.
const int kMinMarkPixels = 40;

// Records the clicks that reach the launcher logic on the dialog's thread.
class ClickRecorder : public ISkinFormNotify {
 public:
  void OnBtnClicked(int controlId) override {
    std::lock_guard<std::mutex> lock(lock_);
    clicks_.push_back(controlId);
  }
  void OnCBNSelChange(WPARAM) override {}
  std::vector<int> Clicks() const {
    std::lock_guard<std::mutex> lock(lock_);
    return clicks_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<int> clicks_;  // guarded by lock_
};

// Pumps this thread while the dialog's thread takes the input, until done
// says so; false when the limit passes first.
bool WaitUntil(const std::function<bool()>& done) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > kWaitLimitMs) return false;
    test::PumpFor(kPollMs);
  }
  return true;
}

bool WaitForFocus(const test::DialogThread& shown, int id) {
  return WaitUntil([&] { return shown.FocusedId() == id; });
}

// Tabs until the control id has the focus; false when a round of the page
// does not reach it.
bool TabTo(const test::DialogThread& shown, int id) {
  const int kMostStops = 20;
  for (int press = 0; press < kMostStops && shown.FocusedId() != id; ++press) {
    const int before = shown.FocusedId();
    test::PressKey(VK_TAB);
    WaitUntil([&] { return shown.FocusedId() != before; });
  }
  return shown.FocusedId() == id;
}

std::string Where(const char* theme, int step) {
  return std::string(theme) + " step " + std::to_string(step);
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { test::MovePointer(kPointerAway); }
};

struct TabCase {
  const char* theme;
  int step;
  int sizeIndex;
  std::vector<int> stops;  // from the page's first focus, in Tab order
};

// The caption close, texts, pictures, progress bars, an empty list and the
// controls the page's size cuts off take no focus; a row keeps together
// what stands on one line.
TEST_F(KeyboardTest, TabVisitsThePageInReadingOrderAndShiftTabGoesBack) {
  const std::vector<TabCase> cases = {
      {"classic", kStepTerms, 0,
       {kCtlLanguage, kCtlCheckboxGuest, kCtlPortableHelp, kCtlDisagree, kCtlAgree}},
      {"classic", kStepDestFolder, 0,
       {kCtlFolder, kCtlChangeFolder, kCtlBack, kCtlCancelDestFolder, kCtlNext}},
      {"classic", kStepShortcuts, 0,
       {kCtlCheckboxIconDesktop, kCtlCheckboxIconPrograms, kCtlBackIcons, kCtlCancelIcons,
        kCtlNextIcons}},
      {"classic", kStepDownload, 0, {kCtlCancelDownload}},
      {"compact", kStepSingleInstall, 0,
       {kCtlButtonLang1, kCtlButtonLang2, kCtlButtonLang3, kCtlSingleInstallCheckboxTerms,
        kCtlSingleInstallButtonTerms, kCtlSingleInstallButtonCancel,
        kCtlSingleInstallButtonInstall}},
      {"compact", kStepSingleInstall, 3,
       {kCtlButtonLang1, kCtlButtonLang2, kCtlButtonLang3, kCtlSingleInstallCheckboxTerms,
        kCtlSingleInstallButtonTerms, kCtlSingleInstallButtonCancel,
        kCtlSingleInstallButtonInstall, kCtlSingleInstallCheckboxGuest, kCtlPortableHelp,
        kCtlSingleInstallButtonBrowse, kCtlSingleInstallCheckboxIconDesktop,
        kCtlSingleInstallCheckboxIconPrograms}},
  };
  for (const TabCase& c : cases) {
    const std::string where = Where(c.theme, c.step) + " size " + std::to_string(c.sizeIndex);
    ClickRecorder clicks;
    test::DialogThread shown(c.theme, c.step, c.sizeIndex, &clicks);
    ASSERT_NE(shown.Window(), nullptr) << where;
    const size_t count = c.stops.size();
    EXPECT_TRUE(WaitForFocus(shown, c.stops[0])) << where << ": first " << shown.FocusedId();
    for (size_t i = 1; i <= count; ++i) {
      test::PressKey(VK_TAB);
      EXPECT_TRUE(WaitForFocus(shown, c.stops[i % count]))
          << where << ": Tab " << i << " gave " << shown.FocusedId();
    }
    for (size_t i = 1; i <= count; ++i) {
      test::PressKeyWithShift(VK_TAB);
      EXPECT_TRUE(WaitForFocus(shown, c.stops[count - i]))
          << where << ": Shift+Tab " << i << " gave " << shown.FocusedId();
    }
    EXPECT_TRUE(clicks.Clicks().empty()) << where;
  }
}

struct ShowAgainCase {
  const char* theme;
  int step;
  int sizeIndex;
  int focused;  // tabbed to before the page is shown
  int nextStep;
  int nextSizeIndex;
  int expected;
};

// The launcher shows the page it shows again when the page changes its
// size or its controls (the single page when its options appear): the
// focus stays where the player put it while that control is still a stop;
// a control the new size cuts off, and a new page, give the focus to the
// page's first control.
TEST_F(KeyboardTest, ShowingThePageAgainKeepsTheFocusAndANewPageStartsAtItsFirstControl) {
  const std::vector<ShowAgainCase> cases = {
      {"compact", kStepSingleInstall, 0, kCtlSingleInstallCheckboxTerms, kStepSingleInstall, 3,
       kCtlSingleInstallCheckboxTerms},
      {"compact", kStepSingleInstall, 3, kCtlSingleInstallButtonInstall, kStepSingleInstall, 3,
       kCtlSingleInstallButtonInstall},
      {"compact", kStepSingleInstall, 3, kCtlSingleInstallCheckboxIconDesktop, kStepSingleInstall,
       0, kCtlButtonLang1},
      {"classic", kStepTerms, 0, kCtlAgree, kStepDestFolder, 0, kCtlFolder},
      {"classic", kStepShortcuts, 0, kCtlNextIcons, kStepTerms, 0, kCtlLanguage},
  };
  for (const ShowAgainCase& c : cases) {
    const std::string where = Where(c.theme, c.step) + " to step " + std::to_string(c.nextStep) +
                              " size " + std::to_string(c.nextSizeIndex);
    test::DialogThread shown(c.theme, c.step, c.sizeIndex);
    ASSERT_NE(shown.Window(), nullptr) << where;
    ASSERT_TRUE(TabTo(shown, c.focused)) << where;
    ASSERT_TRUE(shown.Run([&](CDialog& dialog) { dialog.ShowStep(c.nextStep, c.nextSizeIndex); }))
        << where;
    EXPECT_EQ(shown.FocusedId(), c.expected) << where;
  }
}

struct PressCase {
  const char* theme;
  int step;
  int sizeIndex;
  int target;  // the control that has the focus when the key is pressed
  WORD key;
};

// Shows the case's page, tabs to its target, presses its key and expects
// exactly the one click expected to reach the launcher logic.
void ExpectOneClickAfterKey(const PressCase& c, int expected) {
  const std::string where = Where(c.theme, c.step) + " key " + std::to_string(c.key);
  ClickRecorder clicks;
  test::DialogThread shown(c.theme, c.step, c.sizeIndex, &clicks);
  ASSERT_NE(shown.Window(), nullptr) << where;
  ASSERT_TRUE(TabTo(shown, c.target)) << where;
  test::PressKey(c.key);
  EXPECT_TRUE(WaitUntil([&] { return !clicks.Clicks().empty(); })) << where;
  EXPECT_EQ(clicks.Clicks(), std::vector<int>{expected}) << where;
}

// The click reaches the launcher logic as a mouse click does; a check box
// is toggled there, not by the key.
TEST_F(KeyboardTest, SpaceAndEnterPressTheFocusedButtonOrCheckBox) {
  const std::vector<PressCase> cases = {
      {"classic", kStepTerms, 0, kCtlAgree, VK_RETURN},
      {"classic", kStepTerms, 0, kCtlDisagree, VK_SPACE},
      {"classic", kStepTerms, 0, kCtlCheckboxGuest, VK_SPACE},
      {"classic", kStepTerms, 0, kCtlCheckboxGuest, VK_RETURN},
      {"classic", kStepUninstallResult, 0, kCtlCloseUninstall, VK_RETURN},
      {"compact", kStepSingleInstall, 0, kCtlButtonLang2, VK_SPACE},
      {"compact", kStepSingleInstall, 0, kCtlSingleInstallButtonInstall, VK_RETURN},
  };
  for (const PressCase& c : cases) ExpectOneClickAfterKey(c, c.target);
}

struct QuietEnterCase {
  const char* theme;
  int step;
  int focused;  // given the focus as the launcher logic does; 0: the page's own
  int nextStop;
};

// Enter on a field, the language box or the terms list presses nothing and
// leaves the launcher open; Tab and Space then still work, which also shows
// that the Enter was taken before them.
TEST_F(KeyboardTest, EnterWithoutAFocusedButtonDoesNothing) {
  const std::vector<QuietEnterCase> cases = {
      {"classic", kStepDestFolder, 0, kCtlChangeFolder},
      {"classic", kStepTerms, 0, kCtlCheckboxGuest},
      {"classic", kStepTerms, kCtlTerms, kCtlCheckboxGuest},
  };
  for (const QuietEnterCase& c : cases) {
    const std::string where = Where(c.theme, c.step) + " focus " + std::to_string(c.focused);
    ClickRecorder clicks;
    test::DialogThread shown(c.theme, c.step, 0, &clicks);
    ASSERT_NE(shown.Window(), nullptr) << where;
    if (c.focused) {
      ASSERT_TRUE(shown.Run([&](CDialog& dialog) {
        ::SetFocus(dialog.GetControlById(c.focused)->GetWindow());
      })) << where;
    }
    const int before = shown.FocusedId();
    EXPECT_NE(before, 0) << where;
    test::PressKey(VK_RETURN);
    test::PressKey(VK_TAB);
    EXPECT_TRUE(WaitForFocus(shown, c.nextStop)) << where << ": " << shown.FocusedId();
    test::PressKey(VK_SPACE);
    EXPECT_TRUE(WaitUntil([&] { return !clicks.Clicks().empty(); })) << where;
    EXPECT_EQ(clicks.Clicks(), std::vector<int>{c.nextStop}) << where;
    EXPECT_TRUE(::IsWindowVisible(shown.Window())) << where;
  }
}

// Wherever the focus is, Esc is a click on the caption close; the launcher
// logic decides what closing means on the page.
TEST_F(KeyboardTest, EscapeIsTheCaptionClose) {
  const std::vector<PressCase> cases = {
      {"classic", kStepTerms, 0, kCtlAgree, VK_ESCAPE},
      {"classic", kStepDestFolder, 0, kCtlFolder, VK_ESCAPE},
      {"compact", kStepSingleInstall, 0, kCtlButtonLang1, VK_ESCAPE},
  };
  for (const PressCase& c : cases) ExpectOneClickAfterKey(c, kCtlClose);
}

struct MarkCase {
  const char* theme;
  int step;
  int first;  // the page's first focus: the control whose pixels are compared
  int second;
};

// The page's first control has the focus from the start but shows no mark
// until a key is pressed; with the keyboard in use it shows the mark while
// it has the focus and loses it with the focus.
TEST_F(KeyboardTest, TheFocusMarkShowsOnTheFocusedControlOnceTheKeyboardIsUsed) {
  const std::vector<MarkCase> cases = {
      {"classic", kStepTerms, kCtlLanguage, kCtlCheckboxGuest},
      {"classic", kStepShortcuts, kCtlCheckboxIconDesktop, kCtlCheckboxIconPrograms},
      {"classic", kStepUninstallQuestion, kCtlCancelUninstall, kCtlUninstall},
      {"compact", kStepSingleInstall, kCtlButtonLang1, kCtlButtonLang2},
      {"compact", kStepSingleUninstallQuestion, kCtlCancelUninstall, kCtlUninstall},
  };
  for (const MarkCase& c : cases) {
    const std::string where = Where(c.theme, c.step);
    test::DialogThread shown(c.theme, c.step);
    ASSERT_NE(shown.Window(), nullptr) << where;
    ASSERT_TRUE(WaitForFocus(shown, c.first)) << where;
    HWND control = ::GetDlgItem(shown.Window(), c.first);
    test::PumpFor(kPaintSettleMs);
    const skin::BitmapPixels focusedBeforeKeys = test::ScreenPixels(control);
    ASSERT_FALSE(focusedBeforeKeys.bytes.empty()) << where;

    test::PressKey(VK_TAB);
    ASSERT_TRUE(WaitForFocus(shown, c.second)) << where;
    test::PumpFor(kPaintSettleMs);
    const skin::BitmapPixels unfocused = test::ScreenPixels(control);
    EXPECT_EQ(test::DifferingPixels(focusedBeforeKeys, unfocused), 0) << where;

    test::PressKeyWithShift(VK_TAB);
    ASSERT_TRUE(WaitForFocus(shown, c.first)) << where;
    skin::BitmapPixels marked;
    EXPECT_TRUE(WaitUntil([&] {
      marked = test::ScreenPixels(control);
      return test::DifferingPixels(marked, unfocused) >= kMinMarkPixels;
    })) << where << ": " << test::DifferingPixels(marked, unfocused) << " pixels differ";
  }
}

}  // namespace
