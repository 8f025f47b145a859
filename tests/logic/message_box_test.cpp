// The message box on a dialog without a window: what each kind's buttons
// lead to from the page the box covered, what the box shows, and a box
// shown over another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/assistant_protocol.h"
#include "logic/message_box.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"
#include "logic/box_fixture.h"

namespace logic {
namespace {

using namespace skin;

// Names the five answers so that the case tables can list them; Press turns each one into the
// matching handler of box_.
enum class Button { kYes, kNo, kOk, kRetry, kCancel };

class MessageBoxTest : public BoxFixture {
 protected:
  // The fixture receives the address of changes_, whose retry offers the server prompt test
  // counts. Every control the box can use is offered, so Show can show or hide each one and the
  // layout test can check them all.
  MessageBoxTest() : BoxFixture(&changes_) {
    context_.runMode.mode = core::rmInstall;
    view_.Offer({kCtlMbListBox, kCtlMbListBoxError, kCtlMbListBoxSpriteError, kCtlMboxYes,
                 kCtlMboxNo, kCtlMboxOk, kCtlMboxRetry, kCtlMboxCancel, kCtlMboxEdit,
                 kCtlMboxLink, kCtlMboxTextEditCaption});
  }

  void Press(Button button) {
    switch (button) {
      case Button::kYes: box_.OnYes(); break;
      case Button::kNo: box_.OnNo(); break;
      case Button::kOk: box_.OnOk(); break;
      case Button::kRetry: box_.OnRetry(); break;
      case Button::kCancel: box_.OnCancel(); break;
    }
  }

  // Uses at() because the method is const, so looking up a control that was never offered adds no
  // entry.
  bool Shown(int id) const { return view_.controls.at(id).shown; }

  FakeChanges changes_;
};

// What follows a button: the page shown after it (0: none shown), whether
// the launcher quits, and the request retried (0: none).
struct ButtonCase {
  const char* name;
  int kind;
  int buttons;
  Button button;
  int mode;
  bool singlePage;
  // The page under the box, set as the view's only step before Show.
  int pageBefore;
  // When this is kStepMessageBox, the box page is still the last one shown.
  int pageAfter;
  bool quits;
  // The box kind handed to the update run's retry.
  int retried;
};

TEST_F(MessageBoxTest, EachKindsButtonsLeadWhereTheKindSays) {
  const int box = kStepMessageBox;
  const ButtonCase cases[] = {
      {"confirmation, No: back", kBoxBack, MB_YESNO, Button::kNo, core::rmInstall, false,
       kStepShortcuts, kStepShortcuts, false, 0},
      {"confirmation, Yes: the end", kBoxBack, MB_YESNO, Button::kYes, core::rmInstall, false,
       kStepShortcuts, box, true, 0},
      {"notice, OK: back", kBoxBack, MB_OK, Button::kOk, core::rmUpdate, false, kStepDownload,
       kStepDownload, false, 0},
      {"fatal, OK: the end", kBoxQuit, MB_OK, Button::kOk, core::rmUpdate, false, kStepDownload,
       box, true, 0},
      {"folder, OK, install: the folder page", kBoxInstallFolder, MB_OK, Button::kOk,
       core::rmInstall, false, kStepProgress, kStepDestFolder, false, 0},
      {"folder, OK, single page: back", kBoxInstallFolder, MB_OK, Button::kOk, core::rmInstall,
       true, kStepSingleInstall, kStepSingleInstall, false, 0},
      {"folder, OK, update: the end", kBoxInstallFolder, MB_OK, Button::kOk, core::rmUpdate,
       false, kStepDownload, box, true, 0},
      {"manifest, Retry", kBoxRetryManifest, MB_RETRYCANCEL, Button::kRetry, core::rmUpdate,
       false, kStepWaiting, kStepWaiting, false, kBoxRetryManifest},
      {"file, Retry", kBoxRetryFile, MB_RETRYCANCEL, Button::kRetry, core::rmUpdate, false,
       kStepDownload, kStepDownload, false, kBoxRetryFile},
      {"licence, Retry", kBoxRetryLicence, MB_RETRYCANCEL, Button::kRetry, core::rmInstall,
       false, kStepWaiting, kStepWaiting, false, kBoxRetryLicence},
      {"file, Cancel: the end", kBoxRetryFile, MB_RETRYCANCEL, Button::kCancel, core::rmUpdate,
       false, kStepDownload, box, true, 0},
      {"quit during the install, Yes", kBoxQuitDuringInstall, MB_YESNO, Button::kYes,
       core::rmInstall, false, kStepProgress, box, true, 0},
      {"assistant, Cancel: the end", kBoxAssistantRetry, MB_RETRYCANCEL, Button::kCancel,
       core::rmInstall, false, kStepDestFolder, box, true, 0},
      {"assistant, Cancel, single page: the install page", kBoxAssistantRetry, MB_RETRYCANCEL,
       Button::kCancel, core::rmInstall, true, kStepSingleInstall, kStepSingleInstall, false, 0},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from fresh fakes so that quits, retries and cancels of earlier cases are
    // not counted again. The assistant is given one Install command to act on.
    launcher_ = FakeLauncher();
    update_.retried.clear();
    assistant_.commands = {core::eLauncherCmd_Install};
    assistant_.cancels = 0;
    context_.runMode.mode = c.mode;
    context_.config.theme.singlePageMode = c.singlePage;
    view_.steps = {c.pageBefore};
    const int restoredBefore = view_.installOptionsRestored;
    // A single-page theme shows its boxes on a page of its own.
    const int page = c.singlePage ? kStepSingleMessageBox : kStepMessageBox;

    box_.Show(L"text", c.kind, c.buttons, false, kExtraNone);
    ASSERT_EQ(view_.LastStep(), page);
    Press(c.button);

    EXPECT_EQ(launcher_.quits > 0, c.quits);
    EXPECT_EQ(view_.LastStep(), c.pageAfter == box ? page : c.pageAfter);
    EXPECT_EQ(update_.retried, c.retried ? std::vector<int>{c.retried} : std::vector<int>());
    // Only the quit-during-install kind cancels the assistant, and it does so once.
    EXPECT_EQ(assistant_.cancels, c.kind == kBoxQuitDuringInstall ? 1 : 0);
    // The single install page offers its choices again after its errors.
    EXPECT_EQ(view_.installOptionsRestored > restoredBefore,
              c.singlePage && c.button != Button::kNo);
  }
}

// While the server is down, Retry leaves the box up and retries nothing. Once it is up, the same
// button returns to the waiting page and retries the licence.
TEST_F(MessageBoxTest, TheLicenceIsRetriedOnlyOnceTheNetworkIsUp) {
  view_.steps = {kStepWaiting};
  server_.up = false;
  box_.Show(L"Network error", kBoxRetryLicence, MB_RETRYCANCEL, true, kExtraNone);
  box_.OnRetry();
  EXPECT_EQ(view_.LastStep(), kStepMessageBox);
  EXPECT_TRUE(update_.retried.empty());

  server_.up = true;
  box_.OnRetry();
  EXPECT_EQ(view_.LastStep(), kStepWaiting);
  EXPECT_EQ(update_.retried, std::vector<int>{kBoxRetryLicence});
}

// Retry sends the assistant's last command again rather than a fixed one.
TEST_F(MessageBoxTest, TheAssistantsRetryStartsItAgainWithItsCommand) {
  assistant_.commands = {core::eLauncherCmd_Uninstall};
  box_.Show(L"Can't start", kBoxAssistantRetry, MB_RETRYCANCEL, false, kExtraNone);
  box_.OnRetry();
  EXPECT_EQ(assistant_.commands,
            (std::vector<uint32_t>{core::eLauncherCmd_Uninstall, core::eLauncherCmd_Uninstall}));
}

// Yes starts the work but leaves ucrtPresent false. No marks the runtime present, uses the server,
// checks the rights and starts the work a second time.
TEST_F(MessageBoxTest, WithoutTheRuntimeYesStartsTheWorkAndNoGoesOnWithoutIt) {
  context_.ucrtPresent = false;
  box_.Show(L"KB missing", kBoxRuntime, MB_YESNO, false, kExtraLink);
  EXPECT_TRUE(Shown(kCtlMboxLink));
  box_.OnYes();
  EXPECT_EQ(launcher_.workStarts, 1);
  EXPECT_FALSE(context_.ucrtPresent);

  box_.OnNo();
  EXPECT_TRUE(context_.ucrtPresent);
  EXPECT_EQ(server_.serverUses, 1);
  EXPECT_EQ(install_.rightsChecks, 1);
  EXPECT_EQ(launcher_.workStarts, 2);

  // Once it is there, OK on the box also goes on (the address was unknown),
  // but not before the rights are.
  install_.rightsGranted = false;
  // The rights are refused now, so they are checked (the count goes to 2) but the work does not
  // start again.
  box_.Show(L"KB missing", kBoxRuntime, MB_OK, false, kExtraLink);
  box_.OnOk();
  EXPECT_EQ(install_.rightsChecks, 2);
  EXPECT_EQ(launcher_.workStarts, 2);
}

// The server prompt remembers the kind of box before it. An accepted address retries that kind and
// returns to the download page. A refused one leads changes_ to offer the retry once, leaving the
// box as the earlier kind.
TEST_F(MessageBoxTest, ATypedServerRetriesTheRequestOrTheRetryBoxFollows) {
  view_.steps = {kStepDownload};
  // Text placed in the field beforehand, so that clearing it on Show can be checked.
  view_.controls[kCtlMboxEdit].text = L"http://127.0.0.1:9/";
  box_.SetKindBeforePrompt(kBoxRetryFile);
  box_.Show(L"Network error", kBoxServerPrompt, MB_OK, false, kExtraEdit);
  EXPECT_TRUE(Shown(kCtlMboxEdit));
  EXPECT_TRUE(Shown(kCtlMboxTextEditCaption));
  // The field starts empty.
  EXPECT_EQ(view_.controls[kCtlMboxEdit].text, L"");
  box_.SetEditText(L"http://127.0.0.1:9/");
  box_.OnOk();
  EXPECT_EQ(server_.typed, std::vector<std::string>{"http://127.0.0.1:9/"});
  EXPECT_EQ(server_.serverUses, 1);
  EXPECT_EQ(update_.retried, std::vector<int>{kBoxRetryFile});
  EXPECT_EQ(view_.LastStep(), kStepDownload);

  server_.accept = false;
  box_.SetKindBeforePrompt(kBoxRetryManifest);
  box_.Show(L"Network error", kBoxServerPrompt, MB_OK, false, kExtraEdit);
  box_.OnOk();
  EXPECT_EQ(changes_.retryOffers, 1);
  EXPECT_EQ(box_.Kind(), kBoxRetryManifest);
}

// Every offered control is compared in each case, so a control shown when it should not be also
// fails. The client window is shown for every box.
TEST_F(MessageBoxTest, TheButtonsListsAndExtrasFollowTheBox) {
  struct Case {
    int buttons;
    bool errorStyle;
    int extra;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {MB_OK, false, kExtraNone, {kCtlMboxOk, kCtlMbListBox}},
      {MB_YESNO, false, kExtraLink, {kCtlMboxYes, kCtlMboxNo, kCtlMbListBox, kCtlMboxLink}},
      {MB_RETRYCANCEL, true, kExtraNone,
       {kCtlMboxRetry, kCtlMboxCancel, kCtlMbListBoxError, kCtlMbListBoxSpriteError}},
      {MB_OK, false, kExtraEdit,
       {kCtlMboxOk, kCtlMbListBox, kCtlMboxEdit, kCtlMboxTextEditCaption}},
      // A set without a layout keeps the buttons of the box before.
      {MB_OKCANCEL, true, kExtraNone,
       {kCtlMboxOk, kCtlMbListBoxError, kCtlMbListBoxSpriteError}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    box_.Show(L"text", kBoxBack, c.buttons, c.errorStyle, c.extra);
    for (const auto& control : view_.controls) {
      const bool expected =
          std::find(c.shown.begin(), c.shown.end(), control.first) != c.shown.end();
      EXPECT_EQ(control.second.shown, expected) << control.first;
    }
    EXPECT_TRUE(client_.shown);
  }
}

// Default lines stay within 45 characters and error lines within 35. With a length of 15, the
// first line stops at "aaaa bbbb cccc" (14 characters), because adding " dddd" would make 19.
TEST_F(MessageBoxTest, TheTextWrapsAtTheListsLengthOr45And35) {
  const std::wstring text(100, L'x');
  const std::wstring words = L"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm";
  box_.Show(words, kBoxBack, MB_OK, false, kExtraNone);
  for (const std::wstring& line : view_.listLines[kCtlMbListBox]) EXPECT_LE(line.size(), 45u);
  box_.Show(words, kBoxBack, MB_OK, true, kExtraNone);
  ASSERT_GT(view_.listLines[kCtlMbListBoxError].size(), 1u);
  for (const std::wstring& line : view_.listLines[kCtlMbListBoxError]) EXPECT_LE(line.size(), 35u);
  view_.lineLengths[kCtlMbListBox] = 15;
  box_.Show(words, kBoxBack, MB_OK, false, kExtraNone);
  EXPECT_EQ(view_.listLines[kCtlMbListBox].front(), L"aaaa bbbb cccc");
}

// No on the confirmation brings back the retry box it covered, with its kind, its error text and
// its Retry button. That box's Retry then returns to the download page.
TEST_F(MessageBoxTest, ABoxOverABoxGivesTheFirstBackWhenAnswered) {
  view_.steps = {kStepDownload};
  box_.Show(L"Network error", kBoxRetryFile, MB_RETRYCANCEL, true, kExtraNone);
  // The player closes the launcher while the retry box is up, then thinks
  // again.
  box_.Show(L"Are you sure?", kBoxBack, MB_YESNO, false, kExtraNone);
  EXPECT_EQ(view_.listLines[kCtlMbListBox].front(), L"Are you sure?");
  box_.OnNo();
  EXPECT_EQ(view_.LastStep(), kStepMessageBox);
  EXPECT_EQ(box_.Kind(), kBoxRetryFile);
  EXPECT_EQ(view_.listLines[kCtlMbListBoxError].front(), L"Network error");
  EXPECT_TRUE(Shown(kCtlMboxRetry));
  box_.OnRetry();
  EXPECT_EQ(view_.LastStep(), kStepDownload);
  EXPECT_EQ(update_.retried, std::vector<int>{kBoxRetryFile});
}

}  // namespace
}  // namespace logic
