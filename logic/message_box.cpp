/*
 * Drives the skinned message-box page. Show records the box along with the page it covers, and
 * Render shows the edit field, link, buttons and list style, switches to the box page and logs the
 * text. Boxes shown while the box page is already up are stacked in covered_, so Back can redraw
 * the one underneath. The button handlers choose the next step from the kind of the box on screen.
 * They reach the rest of the launcher only through the neighbours from SetNeighbours, which must
 * be set before any box shows, because n_ is dereferenced unchecked.
 */
#include "logic/message_box.h"

#include "core/assistant_protocol.h"
#include "core/text.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"

namespace logic {
namespace {

// Characters in a line of the box's text when the theme's list does not
// say: the error style leaves room for the picture.
const int kLineLength = 45;
// These lengths apply only when the theme's MaxCharsInLine for the list returns 0 or less.
const int kErrorLineLength = 35;

}  // namespace

int CMessageBox::Page() const {
  return context_.SinglePage() ? skin::kStepSingleMessageBox : skin::kStepMessageBox;
}

void CMessageBox::Show(const std::wstring& text, int kind, int buttons, bool errorStyle,
                       int extra) {
  // savedPage starts as the page on screen, which is where Back ends up once the stack is empty.
  Shown box = {text, kind, buttons, errorStyle, extra, n_.view->CurrentPage()};
  // Example: an error box covers page 5 and so has savedPage 5. A retry box shown over it finds
  // the box page current, pushes the error box and inherits savedPage 5 rather than the box page
  // itself. If a box has the same kind and text as the one on screen, it replaces that box without
  // pushing it.
  if (box.savedPage == Page()) {
    // A box over a box: the one under comes back when this one is done,
    // unless it only said the same again.
    if (shown_.kind != kind || shown_.text != text) covered_.push_back(shown_);
    box.savedPage = shown_.savedPage;
  } else {
    // Over any other page, earlier stacked boxes no longer belong to what is shown.
    covered_.clear();
  }
  Render(box);
}

void CMessageBox::Render(const Shown& box) {
  // shown_ is what every button handler reads; Back also calls Render to redraw a stacked box.
  shown_ = box;
  if (n_.client) n_.client->ShowLauncherWindow(true);
  ILauncherView& view = *n_.view;
  view.ShowControl(skin::kCtlMboxEdit, box.extra == kExtraEdit);
  view.ShowControl(skin::kCtlMboxTextEditCaption, box.extra == kExtraEdit);
  // The field is emptied on every render, so SetEditText must come after Show.
  view.SetControlText(skin::kCtlMboxEdit, std::wstring());
  view.ShowControl(skin::kCtlMboxLink, box.extra == kExtraLink);
  struct ButtonSet {
    int buttons;
    bool yesNo, ok, retryCancel;
  };
  static const ButtonSet kSets[] = {
      {MB_OK, false, true, false},
      {MB_YESNO, true, false, false},
      {MB_RETRYCANCEL, false, false, true},
  };
  // A buttons value matching none of kSets leaves the button controls as the previous box set
  // them.
  for (const ButtonSet& set : kSets) {
    if (set.buttons != box.buttons) continue;
    view.ShowControl(skin::kCtlMboxYes, set.yesNo);
    view.ShowControl(skin::kCtlMboxNo, set.yesNo);
    view.ShowControl(skin::kCtlMboxOk, set.ok);
    view.ShowControl(skin::kCtlMboxRetry, set.retryCancel);
    view.ShowControl(skin::kCtlMboxCancel, set.retryCancel);
  }
  view.ShowControl(skin::kCtlMbListBoxError, box.errorStyle);
  view.ShowControl(skin::kCtlMbListBoxSpriteError, box.errorStyle);
  view.ShowControl(skin::kCtlMbListBox, !box.errorStyle);
  view.ShowStep(Page());

  context_.LogBlank();
  Log(L" --------------------------------------");
  Log(L"|              MessageBox              |");
  Log(L"|--------------------------------------|");
  const int list = box.errorStyle ? skin::kCtlMbListBoxError : skin::kCtlMbListBox;
  const int themeLength = view.MaxCharsInLine(list);
  // Example: an error-style box whose theme returns 0 wraps at 35 characters; a plain box wraps at
  // 45.
  const int length =
      themeLength > 0 ? themeLength : (box.errorStyle ? kErrorLineLength : kLineLength);
  view.ShowRichText(list, box.text, length, true);
  Log(L" --------------------------------------");
  context_.LogBlank();
}

void CMessageBox::SetEditText(const std::wstring& text) {
  n_.view->SetControlText(skin::kCtlMboxEdit, text);
}

// If the box page is no longer current, the stack is dropped and only the saved page is shown;
// otherwise the latest covered box is redrawn.
void CMessageBox::Back() {
  // Boxes covered by one that has gone meanwhile are gone with it.
  if (n_.view->CurrentPage() != Page()) covered_.clear();
  if (!covered_.empty()) {
    Shown under = covered_.back();
    covered_.pop_back();
    Render(under);
    return;
  }
  n_.view->ShowStep(shown_.savedPage);
}

// While ucrtPresent is false, Yes starts the work with the runtime still marked missing, which
// StartWork passes on to DecideFirstJob. Otherwise Yes confirms quitting, and an install-time quit
// cancels the assistant first.
void CMessageBox::OnYes() {
  if (!context_.ucrtPresent) {
    n_.launcher->StartWork();
    return;
  }
  if (shown_.kind == kBoxQuitDuringInstall) n_.assistant->CancelAssistant();
  Quit();
}

void CMessageBox::OnNo() {
  // While the runtime is missing, No means going on without it.
  if (!context_.ucrtPresent) ContinueAfterRuntime();
  else Back();
}

void CMessageBox::OnOk() {
  switch (shown_.kind) {
    case kBoxRuntime:
      ContinueAfterRuntime();
      return;
    case kBoxServerPrompt: {
      // The covered kind is restored first, so the OnRetry below retries that request and not the
      // prompt. A rejected address returns to the covered page and offers a retry instead.
      shown_.kind = kindBeforePrompt_;
      const std::string url = core::WideToAnsi(n_.view->ControlText(skin::kCtlMboxEdit));
      if (n_.server->SetCustomUrl(url)) {
        n_.server->UseSelectedServer();
        OnRetry();
      } else {
        n_.view->ShowStep(shown_.savedPage);
        n_.changes->OfferRetry();
      }
      return;
    }
    case kBoxInstallFolder:
      // Outside installation this box ends the run; multi-page themes drop the stack and go to the
      // folder step.
      if (context_.Mode() != core::rmInstall) {
        Quit();
      } else if (context_.SinglePage()) {
        n_.view->RestoreInstallOptions();
        Back();
      } else {
        covered_.clear();
        n_.view->ShowStep(skin::kStepDestFolder);
      }
      return;
    case kBoxQuit:
      Quit();
      return;
    default:
      Back();
      return;
  }
}

void CMessageBox::OnRetry() {
  const int kind = shown_.kind;
  switch (kind) {
    case kBoxRetryLicence:
      // The licence is asked for again only once the network is up.
      if (!context_.runMode.usesNetwork || !n_.server->NetworkUp()) return;
      Back();
      n_.update->RetryRequest(kind);
      return;
    case kBoxRetryManifest:
    case kBoxRetryFile:
      Back();
      n_.update->RetryRequest(kind);
      return;
    case kBoxAssistantRetry:
      // No Back here: the box stays up while the pending command runs again.
      n_.assistant->RunAssistant(n_.assistant->PendingCommand());
      return;
    default:
      Back();
      return;
  }
}

void CMessageBox::OnCancel() {
  // Any custom server address is dropped on every Cancel, including the one that returns below.
  n_.server->DropCustomUrl();
  // The single install page offers its choices again when the assistant
  // did not start for the installation.
  if (context_.SinglePage() && context_.Mode() == core::rmInstall &&
      shown_.kind == kBoxAssistantRetry && shown_.savedPage == skin::kStepSingleInstall &&
      n_.assistant->PendingCommand() == core::eLauncherCmd_Install) {
    covered_.clear();
    n_.view->ShowStep(skin::kStepSingleInstall);
    n_.view->RestoreInstallOptions();
    return;
  }
  Quit();
}

void CMessageBox::ContinueAfterRuntime() {
  // Marked present first, so later Yes and No answers act as ordinary boxes rather than the
  // runtime question.
  context_.ucrtPresent = true;
  n_.server->UseSelectedServer();
  if (n_.install->CheckRights()) n_.launcher->StartWork();
}

}  // namespace logic
