// The skinned dialog on small themes written by the tests: the theme's
// failure codes, its value rules, ShowStep, the step number and the way
// clicks reach the launcher logic.
#include <gtest/gtest.h>

#include <vector>

#include "skin/form/control_ids.h"
#include "skin/form/skin_dialog.h"
#include "skin/form/theme_fixture.h"
#include "skin/images/skin_bitmap.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/string_numbers.h"

namespace {

using skin::ThemeError;

// The region element that most themes below share: alpha on, with alphaSense 128.
const char kRegion[] = "<region useAlpha=\"true\" alphaSense=\"128\"/>";

// Before each test, writes bg.png at 452 by 371, matching the size0 that most steps declare, and
// the smaller small.png at 100 by 60, both with rounded corners.
class SkinDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::PutThemeFile("bg.png", test::RoundedPng(452, 371, 20));
    test::PutThemeFile("small.png", test::RoundedPng(100, 60, 8));
  }
  // Create runs only when the text parsed. The dialog stays in theme_ for the test's later checks.
  bool Make(const std::string& text) { return theme_.Parse(text) && theme_.Create(); }
  skin::CDialog& Dialog() { return theme_.Dialog(); }

  test::ThemeDialog theme_;
};

// One broken theme: a label for failure messages, the theme text, and the code ThemeFailure must
// report.
struct FailureCase {
  const char* what;
  std::string theme;
  ThemeError expected;
};

// Each broken theme must still parse as XML, yet fail Create with its own code and leave no window
// and no forms behind.
TEST_F(SkinDialogTest, ThemeFailuresKeepTheDialogFromBeingMade) {
  const std::string step = "<step num=\"1\" img=\"bg.png\" size0=\"452,371\"/>";
  // A missing common reports kNoRegion, like a missing region. Forms holding only a non-step child
  // report kNoSteps, like no forms at all. A step without num, or whose picture file is absent,
  // reports kBadStep.
  const std::vector<FailureCase> cases = {
      {"no region", "<config><common/><forms>" + step + "</forms></config>",
       ThemeError::kNoRegion},
      {"no common", "<config><forms>" + step + "</forms></config>", ThemeError::kNoRegion},
      {"forms without step", test::ThemeText(kRegion, "<text func=\"caption\"/>"),
       ThemeError::kNoSteps},
      {"no forms", "<config><common>" + std::string(kRegion) + "</common></config>",
       ThemeError::kNoSteps},
      {"step without num", test::ThemeText(kRegion, "<step img=\"bg.png\"/>"),
       ThemeError::kBadStep},
      {"step without picture", test::ThemeText(kRegion, "<step num=\"1\" img=\"none.png\"/>"),
       ThemeError::kBadStep},
  };
  for (const FailureCase& c : cases) {
    // A fresh ThemeDialog for each case, so no state carries from one case to the next.
    test::ThemeDialog theme;
    ASSERT_TRUE(theme.Parse(c.theme)) << c.what;
    EXPECT_FALSE(theme.Create()) << c.what;
    EXPECT_EQ(theme.Dialog().ThemeFailure(), c.expected) << c.what;
    EXPECT_EQ(theme.Dialog().Window(), nullptr) << c.what;
    EXPECT_EQ(theme.Dialog().FormCount(), 0u) << c.what;
  }
}

// alphaSense is read as an integer, with hex allowed. Values outside 0..255, or text that does not
// parse, give 50. Example: "0x10" gives 16, "300" and "-1" give 50, and "0" stays 0.
TEST_F(SkinDialogTest, AlphaSenseOutsideTheByteRangeBecomesFifty) {
  const std::vector<std::pair<const char*, int>> cases = {
      {"300", 50}, {"-1", 50}, {"abc", 50}, {"128", 128}, {"0x10", 16}, {"255", 255}, {"0", 0}};
  for (const auto& [value, expected] : cases) {
    test::ThemeDialog theme;
    const std::string region = std::string("<region alphaSense=\"") + value + "\"/>";
    ASSERT_TRUE(theme.Parse(test::ThemeText(region, "<step num=\"1\" img=\"small.png\"/>")));
    ASSERT_TRUE(theme.Create()) << value;
    EXPECT_EQ(theme.Dialog().Region().alphaSense, expected) << value;
  }
}

// With animation use true, timerElapse is clamped to 10..5000, and a missing timerElapse gives 10.
// With animation off, or no animation element, the period is 0.
TEST_F(SkinDialogTest, TimerPeriodIsClampedToTenAndFiveThousand) {
  const std::vector<std::pair<std::string, UINT>> cases = {
      {"<animation use=\"true\" timerElapse=\"2\"/>", 10},
      {"<animation use=\"true\" timerElapse=\"9000\"/>", 5000},
      {"<animation use=\"true\" timerElapse=\"250\"/>", 250},
      {"<animation use=\"true\"/>", 10},
      {"<animation use=\"false\" timerElapse=\"250\"/>", 0},
      {"", 0},
  };
  for (const auto& [animation, expected] : cases) {
    test::ThemeDialog theme;
    ASSERT_TRUE(theme.Parse(test::ThemeText(kRegion, "<step num=\"1\" img=\"small.png\"/>",
                                            animation)));
    ASSERT_TRUE(theme.Create()) << animation;
    EXPECT_EQ(theme.Dialog().AnimationElapse(), expected) << animation;
  }
}

// Step 1 keeps size0, 303 being within 371, and drops size1, which is wider than the 452
// background. Step 2 keeps size0 and size1 but never reaches size3, because size2 is absent and
// the list stops at that gap.
TEST_F(SkinDialogTest, SizesLargerThanTheBackgroundAreSkippedAndTheListEndsAtAGap) {
  ASSERT_TRUE(Make(test::ThemeText(
      kRegion,
      "<step num=\"1\" img=\"bg.png\" size0=\"452,303\" size1=\"900,100\"/>"
      "<step num=\"2\" img=\"bg.png\" size0=\"452,371\" size1=\"452,240\" size3=\"400,200\"/>"
      "<step num=\"3\" img=\"bg.png\" size0=\"452,0\" size1=\"452, 200\" size2=\"452,200\"/>")));
  ASSERT_EQ(Dialog().FormCount(), 3u);
  ASSERT_EQ(Dialog().Form(0)->Sizes().size(), 1u);
  EXPECT_EQ(Dialog().Form(0)->Sizes()[0].cy, 303);
  EXPECT_EQ(Dialog().Form(1)->Sizes().size(), 2u);
  // A size of height 0 is skipped; "452, 200" does not parse and ends the list.
  EXPECT_EQ(Dialog().Form(2)->Sizes().size(), 0u);
}

// Selecting the 240 high size of a 371 high background must still give a 452 by 240 region with
// all four corners cut away, while the middle of each edge stays inside.
TEST_F(SkinDialogTest, SmallerHeightKeepsRoundedTopAndBottomCorners) {
  ASSERT_TRUE(Make(test::ThemeText(
      kRegion, "<step num=\"1\" img=\"bg.png\" size0=\"452,371\" size1=\"452,240\"/>")));
  skin::CSkinForm* form = Dialog().Form(0);
  // Index 1 is size1, the second entry of Sizes().
  form->SelectSize(1);
  HRGN shape = form->GetRegion();
  ASSERT_NE(shape, nullptr);
  RECT box;
  ::GetRgnBox(shape, &box);
  EXPECT_EQ(box.bottom, 240);
  EXPECT_EQ(box.right, 452);
  // The bottom corners lie outside too. A picture cut off straight at height 240 would keep them
  // inside, since the picture's rounding sits at its bottom at 371.
  for (POINT corner : {POINT{0, 0}, POINT{451, 0}, POINT{0, 239}, POINT{451, 239}})
    EXPECT_FALSE(::PtInRegion(shape, corner.x, corner.y)) << corner.x << "," << corner.y;
  // (226,0) and (226,239) are the midpoints of the top and bottom edges. (0,120) lies on the left
  // edge.
  for (POINT inside : {POINT{20, 20}, POINT{226, 0}, POINT{226, 239}, POINT{0, 120}})
    EXPECT_TRUE(::PtInRegion(shape, inside.x, inside.y)) << inside.x << "," << inside.y;
  EXPECT_EQ(form->GetSize().cy, 240);
}

// A step's shapes come from the background of the first load even when the
// step is first shown after a language change brought another background;
// the picture painted is the new one.
TEST_F(SkinDialogTest, ShapesComeFromTheFirstBackgroundAndThePaintFromTheCurrentOne) {
  // The German background is the same size as bg.png, but its corner pixel is opaque, so the shape
  // and the paint can be told apart.
  test::PutThemeFile("de_bg.png", test::RoundedPng(452, 371, 0, 0x40A060));
  // The prefix is global, so the old value is kept and restored for later tests.
  const std::string oldLanguage = skin::ImageLanguagePrefix();
  skin::SetImageLanguagePrefix("");
  ASSERT_TRUE(Make(test::ThemeText(kRegion, "<step num=\"1\" img=\"bg.png\" size0=\"452,371\"/>")));
  skin::CSkinForm* form = Dialog().Form(0);
  skin::SetImageLanguagePrefix("de_");
  // ReloadImages takes de_bg.png, because "de_" is set only around this call.
  EXPECT_TRUE(form->ReloadImages());
  skin::SetImageLanguagePrefix(oldLanguage);
  // The step is first sized after the reload, yet (0,0) stays outside: the region still follows
  // bg.png's rounded corner.
  form->SelectSize(0);
  ASSERT_NE(form->GetRegion(), nullptr);
  EXPECT_FALSE(::PtInRegion(form->GetRegion(), 0, 0));
  EXPECT_TRUE(::PtInRegion(form->GetRegion(), 226, 185));
  skin::BitmapPixels painted;
  ASSERT_TRUE(skin::ReadBitmapPixels(form->PaintPicture(), painted));
  // The corner pixel, opaque now, in the new background's colour (B, G, R).
  EXPECT_EQ(painted.bytes[0], 0x60);
  EXPECT_EQ(painted.bytes[1], 0xA0);
  EXPECT_EQ(painted.bytes[2], 0x40);
}

// Control element names match case-sensitively. Button and unknown make nothing, while buttontext
// makes one control whose window ID and dialog lookup both give kCtlNext.
TEST_F(SkinDialogTest, OnlyLowerCaseControlElementsMakeControls) {
  ASSERT_TRUE(Make(test::ThemeText(
      kRegion,
      "<step num=\"1\" img=\"bg.png\" size0=\"452,371\">"
      "<Button func=\"close\" pt=\"10,10\" size=\"20,20\"/>"
      "<buttontext func=\"next\" pt=\"40,10\" size=\"60,20\" text=\"Next\">"
      "<fontD fontName=\"Arial\" fontSize=\"-12\"/></buttontext>"
      "<unknown func=\"back\"/></step>")));
  skin::CSkinForm* form = Dialog().Form(0);
  ASSERT_EQ(form->GetControlCount(), 1u);
  EXPECT_EQ(form->GetControl(0)->GetFuncName(), "next");
  EXPECT_EQ(::GetDlgCtrlID(form->GetControl(0)->GetWindow()), skin::kCtlNext);
  EXPECT_EQ(Dialog().GetControlById(skin::kCtlNext), form->GetControl(0));
  // close appeared only on the ignored Button element, so no control has its ID.
  EXPECT_EQ(Dialog().GetControlById(skin::kCtlClose), nullptr);
}

// ShowStep with a step number no form holds returns false. The current step and the window
// rectangle stay as ShowStep(1, 1) set them: 240 high, from size1.
TEST_F(SkinDialogTest, ShowStepWithAnUnknownNumberChangesNothing) {
  ASSERT_TRUE(Make(test::ThemeText(
      kRegion, "<step num=\"1\" img=\"bg.png\" size0=\"452,371\" size1=\"452,240\"/>")));
  ASSERT_TRUE(Dialog().ShowStep(1, 1));
  RECT before;
  ::GetWindowRect(Dialog().Window(), &before);
  EXPECT_FALSE(Dialog().ShowStep(7, 0));
  RECT after;
  ::GetWindowRect(Dialog().Window(), &after);
  EXPECT_EQ(Dialog().CurrentStep(), 1);
  EXPECT_TRUE(::EqualRect(&before, &after));
  EXPECT_EQ(after.bottom - after.top, 240);
}

// The translated pattern uses %s and %n instead of two %d, so it is not used, and the English
// pattern fills in page 1 of 4.
TEST_F(SkinDialogTest, AStepNumberTranslationThatCannotBeFilledShowsTheEnglishText) {
  test::StringTableGuard strings(skin::kStrStepNumber, "STEP %d/%d", "SCHRITT %s/%n");
  ASSERT_TRUE(Make(test::ThemeText(kRegion,
                                   "<text_step pt=\"300,10\" size=\"100,20\"/>"
                                   "<step num=\"1\" img=\"bg.png\" size0=\"452,371\"/>")));
  // SetTotalPages supplies the second number, and SetPageNumber(step, page) the first number for
  // that step.
  Dialog().SetTotalPages(4);
  Dialog().SetPageNumber(1, 1);
  ASSERT_TRUE(Dialog().ShowStep(1, 0));
  wchar_t text[64] = {};
  ::GetWindowTextW(Dialog().StepText()->Window(), text, 64);
  EXPECT_STREQ(text, L"STEP 1/4");
}

// SetPageNumber ties a page number to a step number. The step text shows only on steps that have a
// page number, and only while numbering is on.
TEST_F(SkinDialogTest, StepNumberReadsStepTwoOfThree) {
  test::StringTableGuard strings(skin::kStrStepNumber, "STEP %d/%d");
  ASSERT_TRUE(Make(test::ThemeText(
      kRegion,
      "<text_step pt=\"300,10\" size=\"100,20\"/>"
      "<step num=\"1\" img=\"bg.png\" size0=\"452,371\"/>"
      "<step num=\"2\" img=\"bg.png\" size0=\"452,371\"/>")));
  ASSERT_NE(Dialog().StepText(), nullptr);
  Dialog().SetTotalPages(3);
  Dialog().SetPageNumber(2, 2);
  Dialog().SetPageNumber(9, 5);  // no such step: ignored
  ASSERT_TRUE(Dialog().ShowStep(2, 0));
  wchar_t text[64] = {};
  ::GetWindowTextW(Dialog().StepText()->Window(), text, 64);
  EXPECT_STREQ(text, L"STEP 2/3");
  EXPECT_TRUE(Dialog().StepText()->IsVisible());
  // Step 1 has no page number; with numbering off nothing shows either.
  ASSERT_TRUE(Dialog().ShowStep(1, 0));
  EXPECT_FALSE(Dialog().StepText()->IsVisible());
  Dialog().SetNumberingOff(true);
  ASSERT_TRUE(Dialog().ShowStep(2, 0));
  EXPECT_FALSE(Dialog().StepText()->IsVisible());
}

// Records, in arrival order, every button click and combobox selection the dialog forwards.
class RecordingNotify : public skin::ISkinFormNotify {
 public:
  void OnBtnClicked(int controlId) override { clicks.push_back(controlId); }
  void OnCBNSelChange(WPARAM command) override { selections.push_back(command); }
  std::vector<int> clicks;
  std::vector<WPARAM> selections;
};

// IDOK and IDCANCEL both arrive as clicks of kCtlClose. A real click on next arrives with its own
// ID. A CBN_SELCHANGE for the language combobox arrives with its WPARAM unchanged, even though
// this theme has no combobox.
TEST_F(SkinDialogTest, OkAndCancelArriveAsTheCloseButton) {
  RecordingNotify notify;
  Dialog().SetNotify(&notify);
  ASSERT_TRUE(Make(test::ThemeText(
      kRegion,
      "<step num=\"1\" img=\"bg.png\" size0=\"452,371\">"
      "<buttontext func=\"next\" pt=\"40,10\" size=\"60,20\">"
      "<fontD fontName=\"Arial\" fontSize=\"-12\"/></buttontext></step>")));
  ASSERT_TRUE(Dialog().ShowStep(1, 0));
  ::SendMessageW(Dialog().Window(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ::SendMessageW(Dialog().Window(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  // A real click on the button through the system button's own procedure.
  ::SendMessageW(Dialog().GetControlById(skin::kCtlNext)->GetWindow(), BM_CLICK, 0, 0);
  const WPARAM selection = MAKEWPARAM(skin::kCtlLanguage, CBN_SELCHANGE);
  ::SendMessageW(Dialog().Window(), WM_COMMAND, selection, 0);
  EXPECT_EQ(notify.clicks, (std::vector<int>{skin::kCtlClose, skin::kCtlClose, skin::kCtlNext}));
  EXPECT_EQ(notify.selections, std::vector<WPARAM>{selection});
}

// Messages from kFirstCallbackMessage through kLastCallbackMessage, and WM_COPYDATA, reach the
// callback and return its result. The message one past the range never reaches it.
TEST_F(SkinDialogTest, LogicMessagesAndCopyDataGoToTheMessageCallback) {
  // Static, because the callback is a lambda without captures and so cannot capture seen.
  static std::vector<UINT> seen;
  seen.clear();
  Dialog().SetMessageCallback(
      [](void*, UINT message, WPARAM, LPARAM) -> LRESULT {
        seen.push_back(message);
        // 7 is returned so the SendMessageW results show that the callback's value passes back to
        // the sender.
        return 7;
      },
      nullptr);
  ASSERT_TRUE(Make(test::ThemeText(kRegion, "<step num=\"1\" img=\"small.png\"/>")));
  EXPECT_EQ(::SendMessageW(Dialog().Window(), skin::kFirstCallbackMessage, 0, 0), LRESULT{7});
  EXPECT_EQ(::SendMessageW(Dialog().Window(), skin::kLastCallbackMessage, 0, 0), LRESULT{7});
  ::SendMessageW(Dialog().Window(), skin::kLastCallbackMessage + 1, 0, 0);
  COPYDATASTRUCT data = {};
  ::SendMessageW(Dialog().Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_EQ(seen, (std::vector<UINT>{skin::kFirstCallbackMessage, skin::kLastCallbackMessage,
                                     WM_COPYDATA}));
}

// Make leaves the dialog window hidden, as a popup with a system menu but no caption.
TEST_F(SkinDialogTest, LoadedDialogIsAHiddenPopupWithoutCaption) {
  ASSERT_TRUE(Make(test::ThemeText(kRegion, "<step num=\"1\" img=\"small.png\"/>")));
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(Dialog().Window(), GWL_STYLE));
  EXPECT_EQ(style & WS_CAPTION, 0u);
  EXPECT_NE(style & WS_POPUP, 0u);
  EXPECT_NE(style & WS_SYSMENU, 0u);
  EXPECT_FALSE(::IsWindowVisible(Dialog().Window()));
}

// The lookup is exact and case-sensitive. An empty name and a null pointer both give -1.
TEST(ControlIds, NamesMapExactlyAndUnknownNamesGiveMinusOne) {
  EXPECT_EQ(skin::ControlIdFromName("close"), skin::kCtlClose);
  EXPECT_EQ(skin::ControlIdFromName("single_install_text_create_shortcuts"), skin::kCtlSingleInstallTextCreateShortcuts);
  EXPECT_EQ(skin::ControlIdFromName("headline_firstpage_info"), skin::kCtlHeadlineFirstPageInfo);
  EXPECT_EQ(skin::ControlIdFromName("text_clicklaunch"), skin::kCtlTextClickLaunch);
  EXPECT_EQ(skin::ControlIdFromName("text_wantuninstall_path"), skin::kCtlTextWantUninstallPath);
  EXPECT_EQ(skin::ControlIdFromName("Close"), -1);
  EXPECT_EQ(skin::ControlIdFromName(""), -1);
  EXPECT_EQ(skin::ControlIdFromName(nullptr), -1);
}

}  // namespace
