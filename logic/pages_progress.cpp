// The pages that show the launcher at work: the waiting page with its
// headline by kind, the download page, the progress page of the
// assistant's work, and the single install page whose controls change
// with each phase.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "logic/pages.h"
#include "skin/controls/control_interfaces.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"
#include "skin/form/waiting_kinds.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

using namespace skin;

// Bytes counted for a download whose size the server did not tell.
const float kAssumedKbBytes = 1024000.0f;

struct WaitingHeadline {
  int string;
  bool numbered;  // kinds 4 to 6 show the run's page number
  bool cancel;
};

// Any kind not listed shows the initializing headline with Cancel.
WaitingHeadline HeadlineOf(int kind) {
  switch (kind) {
    case kWaitRestarting: return {kStrRestarting, false, false};
    case kWaitServerInfo: return {kStrGettingServerInfo, false, true};
    case kWaitCheckingUpdates: return {kStrCheckingForUpdates, true, true};
    case kWaitLaunching: return {kStrLaunching, true, true};
    case kWaitClientData: return {kStrWaitingClientData, true, true};
    case kWaitUpdating: return {kStrUpdating, false, false};
    default: return {kStrInitializing, false, true};
  }
}

}  // namespace

void CPages::ShowWaitingPage(int kind) {
  // The kind is stored first so WaitKind reports it whichever layout shows it.
  waitKind_ = kind;
  const WaitingHeadline headline = HeadlineOf(kind);
  SetText(kCtlFirstPageInfo, kStrPleaseWait);
  if (context_.SinglePage()) {
    SetText(kCtlSingleInstallTextProgressInfo, headline.string);
    const int mode = context_.Mode();
    // Only an update keeps its cancel-update button on the single page.
    if (mode != core::rmUpdate) ShowControl(kCtlSingleInstallButtonCancelUpdate, false);
    if (mode == core::rmSetLongName) {
      HideInstallControls();
    } else if (mode == core::rmUpdate) {
      HideInstallControls();
      ShowControl(kCtlSingleInstallSpriteRangeWait, true);
    } else {
      if (options_) options_->SetLanguageControlsEnabled(false);
      EnableAll({kCtlSingleInstallButtonBrowse, kCtlSingleInstallButtonInstall,
                 kCtlSingleInstallButtonTerms, kCtlSingleInstallCheckboxTerms},
                false);
      if (options_) options_->ShowInstallOptions(false);
      EnableAll({kCtlSingleInstallCheckboxIconDesktop, kCtlSingleInstallCheckboxIconPrograms,
                 kCtlSingleInstallCheckboxGuest},
                false);
      SetEnabled(kCtlSingleInstallButtonCancel, true);
      ShowAll({kCtlSingleInstallSpriteRangeWait, kCtlSingleInstallProgress}, true);
    }
    ShowStep(kStepSingleInstall);
    return;
  }
  SetText(kCtlHeadlineFirstPageInfo, headline.string);
  ShowControl(kCtlCancelFirstPage, headline.cancel);
  int number = 0;
  // Checking for updates takes the checking page's number, launching and client data take the
  // launch number, and the other kinds get 0.
  if (headline.numbered) number = kind == kWaitCheckingUpdates ? checkingPageNumber_ : launchPageNumber_;
  dialog_.SetPageNumber(kStepWaiting, number);
  ShowStep(kStepWaiting);
}

void CPages::ShowDownloadPage() {
  if (context_.SinglePage()) {
    // The single page stays on screen; the wait sprite gives way to the bar, which starts at 0.
    ShowControl(kCtlSingleInstallSpriteRangeWait, false);
    SetVisibleBar(kCtlSingleInstallProgress, 0);
  } else {
    ShowStep(kStepDownload);
  }
  SetText(context_.SinglePage() ? kCtlSingleInstallTextProgressInfo : kCtlDownloadInfo,
          kStrConnecting);
}

void CPages::ShowProgress(const std::wstring& text, int percent) {
  const bool single = context_.SinglePage();
  SetControlText(single ? kCtlSingleInstallTextProgressInfo : kCtlDownloadInfo, text);
  // Unlike SetVisibleBar, this moves the bar even while it is hidden.
  SetProgressPos(single ? kCtlSingleInstallProgress : kCtlDownloadProgress,
                 std::clamp(percent, 0, 100));
}

void CPages::ShowProgressPage(int headline, bool hideInstallControls) {
  SetText(kCtlHeadlineProgressInfo, headline);
  int page = kStepProgress;
  if (context_.SinglePage()) {
    if (hideInstallControls) {
      HideInstallControls();
      SetEnabled(kCtlSingleInstallButtonInstall, true);
      ShowControl(kCtlSingleInstallButtonInstall, true);
    }
    page = kStepSingleInstall;
  }
  // The step must be shown before ShowWorkProgress, which in multi-page mode ignores calls unless
  // currentPage_ is the progress step.
  ShowStep(page);
  ShowWorkProgress(0);
}

void CPages::ShowWorkProgress(int percent) {
  const bool single = context_.SinglePage();
  // Updates arriving while another page shows are dropped.
  if (!single && currentPage_ != kStepProgress) return;
  SetVisibleBar(single ? kCtlSingleInstallProgress : kCtlProgressProgress, percent);
  SetText(single ? kCtlSingleInstallTextProgressInfo : kCtlProgressInfo, kStrPercentCompleted,
          {TextItem::Number(percent), TextItem::Text(L"%")});
}

void CPages::ShowKbProgress(uint32_t received, uint32_t size) {
  const bool single = context_.SinglePage();
  // An unknown size counts as 1024000 bytes, that is 1000 KB. Receiving 512000 bytes then shows
  // 500 KB without a total and a bar at 50%.
  const bool unknown = size == kUnknownDownloadSize;
  const float receivedKb = static_cast<float>(received) / 1024.0f;
  const float sizeKb = (unknown ? kAssumedKbBytes : static_cast<float>(size)) / 1024.0f;
  const int text = single ? kCtlSingleInstallTextProgressInfo : kCtlDownloadInfo;
  if (unknown)
    SetText(text, kStrDownloadedKb, {TextItem::Fraction(receivedKb)});
  else
    SetText(text, kStrDownloadedOfTotalKb, {TextItem::Fraction(receivedKb), TextItem::Fraction(sizeKb)});
  // A size of 0 leaves the bar at 0 instead of dividing by zero. For 1024000 of 2048000 bytes, the
  // text reads 1000 of 2000 KB and the bar 50%.
  const int percent = sizeKb > 0 ? static_cast<int>(receivedKb * 100.0f / sizeKb) : 0;
  SetVisibleBar(single ? kCtlSingleInstallProgress : kCtlDownloadProgress, percent);
}

void CPages::HideInstallControls() {
  ShowAll({kCtlSingleInstallButtonBrowse, kCtlSingleInstallButtonTerms,
           kCtlSingleInstallCheckboxTerms, kCtlSingleInstallButtonCancel,
           kCtlSingleInstallButtonInstall, kCtlSingleInstallTextFolder},
          false);
  if (options_) options_->ShowInstallOptions(false);
  ShowControl(kCtlSingleInstallSpriteRangeWait, false);
  // The bar is zeroed only while it shows; a hidden bar keeps its position.
  SetVisibleBar(kCtlSingleInstallProgress, 0);
}

void CPages::RestoreInstallOptions() {
  if (options_) options_->SetLanguageControlsEnabled(true);
  EnableAll({kCtlSingleInstallButtonBrowse, kCtlSingleInstallButtonTerms,
             kCtlSingleInstallCheckboxTerms, kCtlSingleInstallButtonCancel,
             kCtlSingleInstallCheckboxIconDesktop, kCtlSingleInstallCheckboxIconPrograms,
             kCtlSingleInstallCheckboxGuest},
            true);
  if (options_) options_->ShowInstallOptions(true);
  const bool ready =
      !HasControl(kCtlSingleInstallCheckboxTerms) || IsChecked(kCtlSingleInstallCheckboxTerms);
  // Install is left out of EnableAll above because its state depends on the terms box.
  SetEnabled(kCtlSingleInstallButtonInstall, ready);
  SetText(kCtlSingleInstallTextProgressInfo, ready ? kStrReadyToInstall : kStrReadTerms);
  ShowControl(kCtlSingleInstallSpriteRangeWait, false);
  SetVisibleBar(kCtlSingleInstallProgress, 0);
  // The choices begin (again): the keyboard starts at the first of them.
  if (dialog_.Window()) dialog_.FocusFirstControl();
}

// The control's own flag: the dialog may still be hidden.
bool CPages::IsShown(int id) const {
  HWND window = ControlWindow(id);
  return window && (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

void CPages::SetVisibleBar(int id, int percent) {
  // A hidden bar keeps its old position.
  if (IsShown(id)) SetProgressPos(id, std::clamp(percent, 0, 100));
}

void CPages::SetText(int id, int format, std::initializer_list<TextItem> args) {
  // The format id is wrapped as a string item, and nothing is set until SetNeighbours supplies
  // texts_.
  if (texts_) texts_->SetTextItem(id, TextItem::String(format), args);
}

void CPages::EnableAll(std::initializer_list<int> ids, bool enabled) {
  for (int id : ids) SetEnabled(id, enabled);
}

void CPages::ShowAll(std::initializer_list<int> ids, bool show) {
  for (int id : ids) ShowControl(id, show);
}

}  // namespace logic
