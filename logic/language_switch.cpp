/*
 * Turns the player's choice of language into a call to languages_.SetLanguage, passing this object
 * as the view. The language object then drives the dialog back through the ILanguageView methods
 * here. These reach controls by id through dialog_ and repaint, reload pictures or refresh texts.
 * The network's part is forwarded when a network is set and only logged before that.
 */
#include "logic/language_switch.h"

#include "core/text.h"
#include "skin/controls/control_interfaces.h"
#include "skin/form/control_ids.h"

namespace logic {

void CLanguageSwitch::OnCBNSelChange(WPARAM command) {
  context_.Log(L"CLogic::OnCBNSelChange: ", false);
  // The low word of WM_COMMAND's wParam is the control id.
  const int id = LOWORD(command);
  if (id != skin::kCtlLanguage) {
    context_.Log(std::to_wstring(id));
    return;
  }
  context_.Log(L"ID_CMB_LANGUAGE");
  HWND box = ControlWindow(id);
  if (!box) return;
  // CB_GETCURSEL gives -1 when nothing is selected, and that value goes to SetLanguage as it is.
  languages_.SetLanguage(static_cast<int>(::SendMessageW(box, CB_GETCURSEL, 0, 0)), false, this);
}

void CLanguageSwitch::OnLanguageButton(int id) {
  auto* button = skin::AsControl<skin::ISkinButton>(dialog_.GetControlById(id));
  // A click on the already checked button returns early, so the current language is not set again.
  if (!button || button->IsChecked()) return;
  // The index is the offset from the first language button: kCtlButtonLang1 + 2 gives 2.
  languages_.SetLanguage(id - skin::kCtlButtonLang1, false, this);
}

HWND CLanguageSwitch::ControlWindow(int id) const {
  skin::ISkinable* control = dialog_.GetControlById(id);
  return control ? control->GetWindow() : nullptr;
}

void CLanguageSwitch::SelectComboItem(int controlId, int item) {
  if (HWND box = ControlWindow(controlId)) ::SendMessageW(box, CB_SETCURSEL, item, 0);
}

void CLanguageSwitch::SetControlChecked(int controlId, bool checked) {
  HWND window = ControlWindow(controlId);
  if (!window) return;
  ::InvalidateRect(window, nullptr, TRUE);
  if (auto* button = skin::AsControl<skin::ISkinButton>(dialog_.GetControlById(controlId)))
    button->SetChecked(checked);
}

void CLanguageSwitch::SetDownloaderLanguage(const std::string& code) {
  if (network_) network_->SetDownloaderLanguage(code);
  else context_.Log(L"Downloader language " + core::Utf8ToWide(code) + L": no network yet");
}

void CLanguageSwitch::DownloadLicense() {
  if (network_) network_->DownloadLicense();
  else context_.Log(L"Licence in the new language: no network yet");
}

int CLanguageSwitch::StepNumber() const {
  // Any current step of zero or below is reported as 0.
  return dialog_.CurrentStep() > 0 ? dialog_.CurrentStep() : 0;
}

// The forms are kept in the theme's step order.
void CLanguageSwitch::ReloadStepImages(int stepIndex) {
  if (stepIndex < 0) return;
  // A null form is skipped.
  if (skin::CSkinForm* form = dialog_.Form(static_cast<size_t>(stepIndex))) form->ReloadImages();
}

void CLanguageSwitch::InvalidateDialog() {
  // RDW_ALLCHILDREN makes the child controls repaint as well. Before the dialog has a window,
  // nothing is done.
  if (dialog_.Window())
    ::RedrawWindow(dialog_.Window(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace logic
