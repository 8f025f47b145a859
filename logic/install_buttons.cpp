// The installer pages' buttons and check boxes as far as the installation
// needs them: the terms, the folder, the shortcuts and the install button.
#include <string>

#include "logic/install_flow.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"

namespace logic {
namespace {

// Installer steps of the multi-page theme and the single page.
// The single page's size with its install options shown.
const int kInstallOptionsSize = 3;
// Characters in a line of the terms list.
const int kTermsLineLength = 57;

}  // namespace

void CInstallFlow::ShowTermsPage() {
  n_.view->ShowRichText(skin::kCtlTerms, licence_, kTermsLineLength, false);
  n_.view->ShowControl(skin::kCtlAgree, true);
  n_.view->ShowControl(skin::kCtlDisagree, true);
  n_.view->ShowStep(skin::kStepTerms);
}

// The first licence lets the update run ask for the manifest; one asked for
// again in another language replaces the terms the player reads.
void CInstallFlow::TakeLicence(const std::wstring& text) {
  licence_ = text;
  if (!n_.update->UpdateStarted()) n_.update->StartUpdate();
  else if (context_.runMode.mode == core::rmInstall && n_.view->CurrentPage() == skin::kStepTerms)
    ShowTermsPage();
}

void CInstallFlow::OnAgree() {
  context_.runMode.guest = n_.view->IsChecked(skin::kCtlCheckboxGuest);
  n_.view->ShowStep(skin::kStepDestFolder);
  ShowFolderText();
}

void CInstallFlow::OnNext() {
  TakeFolderFromField();
  const core::InstallerSwitches& installer = context_.config.installer;
  n_.view->ShowStep(skin::kStepShortcuts);
  n_.view->SetChecked(skin::kCtlCheckboxIconDesktop, installer.iconCreateDesktop);
  n_.view->SetChecked(skin::kCtlCheckboxIconPrograms, installer.iconCreatePrograms);
}

void CInstallFlow::OnBackIcons() { n_.view->ShowStep(skin::kStepDestFolder); }

// Nothing of the choices can change once the installation starts.
void CInstallFlow::LockInstallChoices() {
  for (int id : {skin::kCtlSingleInstallCheckboxTerms, skin::kCtlSingleInstallCheckboxIconDesktop,
                 skin::kCtlSingleInstallCheckboxIconPrograms, skin::kCtlSingleInstallCheckboxGuest,
                 skin::kCtlSingleInstallButtonInstall, skin::kCtlSingleInstallButtonBrowse})
    n_.view->SetEnabled(id, false);
}

void CInstallFlow::OnTermsCheckBox() {
  n_.view->SetEnabled(skin::kCtlSingleInstallButtonInstall, n_.view->ToggleChecked(skin::kCtlSingleInstallCheckboxTerms));
}

void CInstallFlow::OnGuestCheckBox(int id) { context_.runMode.guest = n_.view->ToggleChecked(id); }

void CInstallFlow::OnDesktopCheckBox(int id) {
  context_.config.installer.iconCreateDesktop = n_.view->ToggleChecked(id);
}

void CInstallFlow::OnProgramsCheckBox(int id) {
  context_.config.installer.iconCreatePrograms = n_.view->ToggleChecked(id);
}

// The single page's shortcut choices start as configured.
void CInstallFlow::ShowInstallPage() {
  if (!context_.SinglePage()) return;
  n_.view->SetChecked(skin::kCtlSingleInstallCheckboxIconDesktop, context_.config.installer.iconCreateDesktop);
  n_.view->SetChecked(skin::kCtlSingleInstallCheckboxIconPrograms, context_.config.installer.iconCreatePrograms);
}

}  // namespace logic
