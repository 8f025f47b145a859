// The pages of the player's choices: their numbers for the run, the
// additional applications three to a page with their check boxes and help,
// and the first page of the choices by theme and run mode.
#include "logic/page_numbering.h"
#include "logic/pages.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"

namespace logic {
namespace {

using namespace skin;

// Marks a row that holds no offered application.
const size_t kNoApp = static_cast<size_t>(-1);

}  // namespace

void CPages::BeginChoicePages(const std::list<update::ExtAppInfo>& offered, bool intAppChanges) {
  // The list is copied into a vector so rows can index it, and the choices restart on the first
  // application page.
  offeredExtApps_.assign(offered.begin(), offered.end());
  extAppPageIndex_ = 0;
  NumberChoicePages(intAppChanges);

  const int mode = context_.Mode();
  // In single-page mode, update presses Next for the player, set-long-name shows nothing, and
  // other modes restore the install page and show it, pressing Install when the run is automatic.
  if (context_.SinglePage()) {
    if (mode == core::rmUpdate) {
      Press(kCtlNextIcons);
    } else if (mode != core::rmSetLongName) {
      RestoreInstallOptions();
      ShowStep(kStepSingleInstall);
      if (context_.flags.automatic) Press(kCtlSingleInstallButtonInstall);
    }
    return;
  }
  // With separate pages, update presses Next, install opens the terms page when install_ is set,
  // and other modes stay where they are.
  if (mode == core::rmUpdate) Press(kCtlNextIcons);
  else if (mode == core::rmInstall && install_) install_->ShowTermsPage();
}

void CPages::NumberChoicePages(bool intAppChanges) {
  NumberingFacts facts;
  facts.mode = context_.Mode();
  facts.singlePage = context_.SinglePage();
  facts.skipIconsPage = context_.config.installer.skipIconsPage;
  facts.guest = context_.runMode.guest;
  facts.extApps = static_cast<int>(offeredExtApps_.size());
  facts.intAppChanges = intAppChanges;
  facts.pageNumeration = context_.config.theme.pageNumeration;
  const PageNumbering numbering = NumberPages(facts);
  // The counts and numbers are stored before the window check, so the page logic has them even
  // before the dialog exists.
  intAppChanges_ = intAppChanges;
  extAppPageCount_ = numbering.extAppPageCount;
  extAppPageBase_ = numbering.extAppPageBase;
  checkingPageNumber_ = numbering.checking;
  launchPageNumber_ = numbering.launch;
  if (!dialog_.Window()) return;
  // These six steps are zeroed first, so a step missing from numbering.steps shows no number left
  // from an earlier run.
  for (int step : {kStepTerms, kStepDestFolder, kStepShortcuts, kStepProgress, kStepDownload,
                   kStepCompletion})
    dialog_.SetPageNumber(step, 0);
  for (const auto& entry : numbering.steps) dialog_.SetPageNumber(entry.first, entry.second);
  dialog_.SetNumberingOff(numbering.numberingOff);
  dialog_.SetTotalPages(numbering.total);
}

void CPages::RenumberChoicePages() { NumberChoicePages(intAppChanges_); }

// A row past the last application hides its check box and help button. With kExtAppsPerPage at 3,
// page 1 of 5 applications shows entries 3 and 4 and hides row 2.
void CPages::ShowExtAppPage(int index) {
  extAppPageIndex_ = index;
  if (dialog_.Window()) dialog_.SetPageNumber(kStepExtApps, extAppPageBase_ + index);
  for (int row = 0; row < kExtAppsPerPage; ++row) {
    const size_t entry = OfferedOnRow(row);
    const bool exists = entry != kNoApp;
    const int box = kCtlCheckboxExtApp1 + row;
    if (exists) {
      SetChecked(box, offeredExtApps_[entry].sel);
      SetControlText(box, offeredExtApps_[entry].name);
    }
    ShowControl(box, exists);
    ShowControl(kCtlButtonExtAppHelp1 + row, exists);
  }
  // On the first page of an update there is nothing to go back to, so Back is hidden.
  ShowControl(kCtlBackExtApp, !(context_.Mode() == core::rmUpdate && index == 0));
  ShowStep(kStepExtApps);
}

// The check boxes belong to the page shown, so they are read before each page change; otherwise
// choices made on that page would be lost.
void CPages::StoreExtAppChoices() {
  for (int row = 0; row < kExtAppsPerPage; ++row) {
    const size_t entry = OfferedOnRow(row);
    if (entry != kNoApp) offeredExtApps_[entry].sel = IsChecked(kCtlCheckboxExtApp1 + row);
  }
}

void CPages::OnBackExtApp() {
  StoreExtAppChoices();
  if (extAppPageIndex_ - 1 >= 0) {
    ShowExtAppPage(extAppPageIndex_ - 1);
    return;
  }
  // Before the first application page comes the shortcuts page, or the destination folder page
  // when the theme skips the shortcuts page.
  ShowStep(context_.config.installer.skipIconsPage ? kStepDestFolder : kStepShortcuts);
}

bool CPages::OnNextExtApp() {
  StoreExtAppChoices();
  // True only once the last page's choices have been stored.
  if (extAppPageIndex_ + 1 < extAppPageCount_) {
    ShowExtAppPage(extAppPageIndex_ + 1);
    return false;
  }
  return true;
}

size_t CPages::OfferedOnRow(int row) const {
  if (row < 0 || row >= kExtAppsPerPage) return kNoApp;
  // Example: with 3 per page, page 2, row 1 gives entry 7.
  const size_t entry = static_cast<size_t>(extAppPageIndex_ * kExtAppsPerPage + row);
  return entry < offeredExtApps_.size() ? entry : kNoApp;
}

std::wstring CPages::ExtAppHelp(int row) const {
  const size_t entry = OfferedOnRow(row);
  return entry != kNoApp ? offeredExtApps_[entry].help : std::wstring();
}

bool CPages::ToggleExtAppChoice(int id) {
  // The id becomes a row offset from the first check box, so any other id gives a row out of
  // range, and with it kNoApp.
  if (currentPage_ != kStepExtApps || OfferedOnRow(id - kCtlCheckboxExtApp1) == kNoApp)
    return false;
  ToggleChecked(id);
  return true;
}

void CPages::Press(int id) {
  // A simulated click that takes the same path as a real one; nothing happens without buttons_.
  if (buttons_) buttons_->OnBtnClicked(id);
}

}  // namespace logic
