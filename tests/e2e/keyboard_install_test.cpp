// A player's first installation with the keyboard alone, on both shipped
// themes: real key presses on the virtual display (Tab, Shift+Tab, Space,
// Enter) walk the installer from the launcher's first page to the started
// client. At every key the screen shows where the focus is: the control
// that takes the focus gains its dotted focus mark (the field its caret)
// and the one that loses it loses the mark.
#include <windows.h>

#include <algorithm>

#include <shlobj.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/text.h"
#include "e2e/install_fixture.h"
#include "shell/shell_fixture.h"
#include "skin/form/control_ids.h"
#include "support/input.h"
#include "support/launcher_run.h"
#include "support/screen_pixels.h"

namespace e2e {
namespace {

// A focus mark runs around a control: far more pixels, and far more dots
// of its frame, than a stray one (around a small button, a little fewer
// pixels: half its frame's dots, at least).
const int kMinMarkPixels = 40;
const int kMinMarkDots = 40;
// A check box's tick changes more pixels than this.
const int kMinTickPixels = 20;
// A guard against a hang: the launcher repaints a control at once.
const DWORD kScreenWaitMs = 5000;
// Far from the dialog, so that no control shows its hover look.
const POINT kPointerAway = {2, 2};

enum class Key { kTab, kShiftTab, kSpace, kEnter };

// One key of the walk and the control that has the focus after it: the
// next stop for Tab and Shift+Tab, the same control for Space, the new
// page's first control for Enter; 0 after the Enter that ends the launcher
// (the client starts).
struct Stroke {
  Key key;
  int focus;
};

struct Walk {
  const wchar_t* theme;
  int firstFocus;  // the focus of the page the player starts on
  std::vector<Stroke> strokes;
  bool programsShortcut;  // the player left the Start menu box ticked
  bool desktopCleared;    // the player cleared the desktop box
};

void PrintTo(const Walk& walk, std::ostream* out) { *out << core::WideToUtf8(walk.theme); }

class KeyboardInstall : public InstallTest, public ::testing::WithParamInterface<Walk> {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    test::MovePointer(kPointerAway);
  }

  HWND ControlWindow(int id) const { return id ? ::GetDlgItem(dialog_, id) : nullptr; }

  // The player starts once the first page can take the choices: the terms
  // page's buttons, or the single page's install options.
  bool WaitForFirstPage(const Walk& walk) {
    if (std::wstring(walk.theme) == L"compact") return WaitForInstallOptions();
    return WaitForControl(skin::kCtlAgree) != nullptr;
  }

  static bool WaitForScreen(const std::function<bool()>& shown) {
    return test::WaitUntil(shown, kScreenWaitMs);
  }
  void Press(const Stroke& stroke);
  void ExpectMarkArrives(int id, const skin::BitmapPixels& before) const;
  void ExpectMarkLeaves(HWND control) const;
  void ExpectCaretBlinks(HWND field) const;
};

void SendKey(Key key) {
  switch (key) {
    case Key::kTab: test::PressKey(VK_TAB); break;
    case Key::kShiftTab: test::PressKeyWithShift(VK_TAB); break;
    case Key::kSpace: test::PressKey(VK_SPACE); break;
    case Key::kEnter: test::PressKey(VK_RETURN); break;
  }
}

// The focused control's look before the key, the key, then what the screen
// shows of the focus after it.
void KeyboardInstall::Press(const Stroke& stroke) {
  const int from = FocusedControl();
  HWND leaving = ControlWindow(from);
  const skin::BitmapPixels leavingLook = leaving ? test::ScreenPixels(leaving) : skin::BitmapPixels();
  const bool moves = stroke.key == Key::kTab || stroke.key == Key::kShiftTab;
  HWND arriving = moves ? ControlWindow(stroke.focus) : nullptr;
  const skin::BitmapPixels arrivingLook = arriving ? test::ScreenPixels(arriving) : skin::BitmapPixels();
  SendKey(stroke.key);
  if (!stroke.focus) return;
  ASSERT_TRUE(WaitForFocus(stroke.focus)) << "after the key the focus is on " << FocusedControl()
                                          << ", not " << stroke.focus;
  if (stroke.key == Key::kSpace) {
    // The box ticks or clears, and keeps its mark.
    skin::BitmapPixels now;
    EXPECT_TRUE(WaitForScreen([&] {
      now = test::ScreenPixels(leaving);
      return test::DifferingPixels(now, leavingLook) >= kMinTickPixels;
    })) << stroke.focus << ": " << test::DifferingPixels(now, leavingLook) << " pixels changed";
    EXPECT_GE(test::FocusMarkDots(now), kMinMarkDots) << stroke.focus;
    return;
  }
  if (leaving && leaving == LauncherInput().hwndCaret) {
    EXPECT_TRUE(WaitForScreen([&] { return LauncherInput().hwndCaret != leaving; })) << from;
  } else if (leaving && moves && test::FocusMarkDots(leavingLook) >= kMinMarkDots) {
    ExpectMarkLeaves(leaving);
  }
  // The folder field is the walks' one text field.
  if (stroke.focus == skin::kCtlFolder) ExpectCaretBlinks(ControlWindow(stroke.focus));
  else ExpectMarkArrives(stroke.focus, arrivingLook);
}

// The control's frame of dots shows; where its look before the focus is
// known (Tab on one page), the mark is what changed it.
void KeyboardInstall::ExpectMarkArrives(int id, const skin::BitmapPixels& before) const {
  HWND control = ControlWindow(id);
  skin::BitmapPixels now;
  RECT box = {};
  ::GetWindowRect(control, &box);
  const int changed =
      std::min(kMinMarkPixels, static_cast<int>(box.right - box.left + box.bottom - box.top) * 3 / 4);
  EXPECT_TRUE(WaitForScreen([&] {
    now = test::ScreenPixels(control);
    return test::FocusMarkDots(now) >= kMinMarkDots &&
           (before.bytes.empty() || test::DifferingPixels(now, before) >= changed);
  })) << id << ": " << test::FocusMarkDots(now) << " mark dots"
      << (before.bytes.empty() ? "" : ", pixels changed: " +
                                          std::to_string(test::DifferingPixels(now, before)));
}

void KeyboardInstall::ExpectMarkLeaves(HWND control) const {
  EXPECT_TRUE(WaitForScreen([&] { return test::FocusMarkDots(test::ScreenPixels(control)) == 0; }))
      << ::GetDlgCtrlID(control) << ": " << test::FocusMarkDots(test::ScreenPixels(control))
      << " mark dots stay";
}

// A field shows its focus with the caret: the caret's place on screen
// changes as it blinks.
void KeyboardInstall::ExpectCaretBlinks(HWND field) const {
  ASSERT_TRUE(WaitForScreen([&] { return LauncherInput().hwndCaret == field; }));
  const GUITHREADINFO input = LauncherInput();
  RECT caret = input.rcCaret;
  ::MapWindowPoints(field, nullptr, reinterpret_cast<POINT*>(&caret), 2);
  const skin::BitmapPixels first = test::ScreenPixels(caret);
  EXPECT_TRUE(WaitForScreen([&] { return test::DifferingPixels(test::ScreenPixels(caret), first) > 0; }))
      << "the caret at " << caret.left << "," << caret.top << " does not blink";
}

TEST_P(KeyboardInstall, FirstInstallationWithTheKeyboardAlone) {
  const Walk& walk = GetParam();
  const std::vector<test::TreeFile> client = ClientFiles();
  BuildRelease(client, "r1");
  const std::wstring launcher = LauncherInDownloads();
  ChooseTheme(walk.theme);
  install_ = test::SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\" + kFullName;
  ASSERT_TRUE(StartFromDownloads()) << DownloadsLogs();
  ASSERT_TRUE(WaitForFirstPage(walk)) << DownloadsLogs();
  ASSERT_TRUE(WaitForFocus(walk.firstFocus)) << FocusedControl();
  // The keys go to the window in front: the launcher comes to the front
  // by itself, as it does for a player who starts it.
  ASSERT_EQ(dialog_, ::GetForegroundWindow());
  for (size_t i = 0; i < walk.strokes.size(); ++i) {
    SCOPED_TRACE("key " + std::to_string(i + 1));
    Press(walk.strokes[i]);
    if (HasFatalFailure()) return;
  }
  ASSERT_EQ(0, WaitForLauncher()) << DownloadsLogs();
  ExpectStandardInstallation(launcher, client);
  ExpectProgramsShortcut(walk.programsShortcut);
  const std::wstring desktop =
      test::SpecialFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + kFullName + L".lnk";
  if (walk.desktopCleared) {
    EXPECT_FALSE(core::PathExists(desktop)) << core::WideToUtf8(desktop);
  }
}

std::string ThemeName(const ::testing::TestParamInfo<Walk>& info) {
  return core::WideToUtf8(info.param.theme);
}

// The classic pages: from the language box back to "I agree"; from the
// folder field back to "Next"; on the shortcuts page the Start menu
// shortcut cleared and forward to "Next"; the completion page's "Launch".
// The compact page: forward over the language buttons to the terms box,
// ticked; on to the desktop shortcut box, cleared; back to "Install",
// after which the client starts by itself.
const Walk kWalks[] = {
    {L"classic", skin::kCtlLanguage,
     {{Key::kShiftTab, skin::kCtlAgree},
      {Key::kEnter, skin::kCtlFolder},
      {Key::kShiftTab, skin::kCtlNext},
      {Key::kEnter, skin::kCtlCheckboxIconDesktop},
      {Key::kTab, skin::kCtlCheckboxIconPrograms},
      {Key::kSpace, skin::kCtlCheckboxIconPrograms},
      {Key::kTab, skin::kCtlBackIcons},
      {Key::kTab, skin::kCtlCancelIcons},
      {Key::kTab, skin::kCtlNextIcons},
      {Key::kEnter, skin::kCtlLaunch},
      {Key::kEnter, 0}},
     false, false},
    {L"compact", skin::kCtlButtonLang1,
     {{Key::kTab, skin::kCtlButtonLang2},
      {Key::kTab, skin::kCtlButtonLang3},
      {Key::kTab, skin::kCtlSingleInstallCheckboxTerms},
      {Key::kSpace, skin::kCtlSingleInstallCheckboxTerms},
      {Key::kTab, skin::kCtlSingleInstallButtonTerms},
      {Key::kTab, skin::kCtlSingleInstallButtonCancel},
      {Key::kTab, skin::kCtlSingleInstallButtonInstall},
      {Key::kTab, skin::kCtlSingleInstallCheckboxGuest},
      {Key::kTab, skin::kCtlPortableHelp},
      {Key::kTab, skin::kCtlSingleInstallButtonBrowse},
      {Key::kTab, skin::kCtlSingleInstallCheckboxIconDesktop},
      {Key::kSpace, skin::kCtlSingleInstallCheckboxIconDesktop},
      {Key::kShiftTab, skin::kCtlSingleInstallButtonBrowse},
      {Key::kShiftTab, skin::kCtlPortableHelp},
      {Key::kShiftTab, skin::kCtlSingleInstallCheckboxGuest},
      {Key::kShiftTab, skin::kCtlSingleInstallButtonInstall},
      {Key::kEnter, 0}},
     true, true},
};

INSTANTIATE_TEST_SUITE_P(Themes, KeyboardInstall, ::testing::ValuesIn(kWalks), ThemeName);

}  // namespace
}  // namespace e2e
