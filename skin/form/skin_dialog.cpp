#include "skin/form/skin_dialog.h"

namespace skin {

CDialog::CDialog() = default;

// The windows go first, while the objects they reach still exist.
CDialog::~CDialog() {
  Destroy();
  ClearTheme();
}

void CDialog::SetMessageCallback(MessageCallback callback, void* context) {
  messageCallback_ = callback;
  messageContext_ = context;
}

void CDialog::SetTimerCallback(TimerCallback callback, void* context) {
  timerCallback_ = callback;
  timerContext_ = context;
}

bool CDialog::Create(HINSTANCE instance, int templateId, const tinyxml2::XMLElement* themeRoot) {
  instance_ = instance;
  themeError_ = ThemeError::kNone;
  return CDialogBase::Create(instance, templateId, nullptr, reinterpret_cast<LPARAM>(themeRoot));
}

bool CDialog::CreateEmpty(HINSTANCE instance, const tinyxml2::XMLElement* themeRoot) {
  instance_ = instance;
  themeError_ = ThemeError::kNone;
  return CDialogBase::CreateEmpty(instance, nullptr, reinterpret_cast<LPARAM>(themeRoot));
}

bool CDialog::ShowStep(int num, int sizeIndex) {
  CSkinForm* shown = nullptr;
  for (auto& form : forms_) {
    if (form->GetNum() != num) continue;
    shown = form.get();
    break;
  }
  if (!shown || !Window()) return false;
  PlaceSpecial(captionText_.get(), true);
  PlaceSpecial(versionText_.get(), true);
  shown->SelectSize(sizeIndex);
  if (HRGN shape = shown->GetRegion()) {
    core::CScopedRegion copy(::CreateRectRgn(0, 0, 0, 0));
    if (copy && ::CombineRgn(copy.Get(), shape, nullptr, RGN_COPY) != ERROR) {
      // The window owns the region it is given.
      ::SetWindowRgn(Window(), copy.Release(), TRUE);
    }
  }
  if (moving_) sizeLocked_ = true;
  RECT rect;
  shown->GetRect(&rect);
  lockedSize_ = {rect.right - rect.left, rect.bottom - rect.top};
  ::SetWindowPos(Window(), nullptr, 0, 0, lockedSize_.cx, lockedSize_.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (currentStep_ == -1) CentreWindow();
  const bool sameStep = currentStep_ == num;
  currentStep_ = num;
  UpdateStepNumber();
  ShowStepControls(shown);
  FocusStep(sameStep);
  ::InvalidateRect(Window(), nullptr, TRUE);
  return true;
}

// GetDlgItem would give the first child window with the id in the order
// the windows were made; the controls are searched in that same order
// without asking the system for the list of children each time. A special
// control is no step's control: when its window comes first, none is found.
ISkinable* CDialog::GetControlById(int id) const {
  if (!Window()) return nullptr;
  for (const auto& form : forms_) {
    for (unsigned i = 0; i < form->GetControlCount(); ++i) {
      CSkinControl* control = form->Control(i);
      if (control->Window() && ::GetDlgCtrlID(control->Window()) == id) return control;
    }
  }
  return nullptr;
}

bool CDialog::SetControlVisible(int id, bool visible) {
  bool found = false;
  for (size_t index = 0; index < forms_.size(); ++index) {
    const CSkinForm& form = *forms_[index];
    for (unsigned i = 0; i < form.GetControlCount(); ++i) {
      CSkinControl* control = form.Control(i);
      HWND window = control->Window();
      if (!window || ::GetDlgCtrlID(window) != id) continue;
      found = true;
      control->SetVisible(visible);
      if (static_cast<int>(index) + 1 == currentStep_)
        ::ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
    }
  }
  return found;
}

void CDialog::SetPageNumber(int step, int page) {
  if (step >= 1 && step <= static_cast<int>(pageNumbers_.size())) pageNumbers_[step - 1] = page;
}

}  // namespace skin
