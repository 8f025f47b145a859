// CDialog: painting the current step's background, showing its controls
// and the step-number display.
#include "skin/form/skin_dialog.h"
#include "skin/localisation/string_numbers.h"
#include "skin/localisation/text_format.h"

namespace skin {

// Searches by the theme's num, not by position in forms_, so a step number that no form carries
// (such as -1 after ClearTheme) gives null.
CSkinForm* CDialog::CurrentForm() const {
  for (const auto& form : forms_)
    if (form->GetNum() == currentStep_) return form.get();
  return nullptr;
}

// The background where area lies, and the bottom strip of `down` rows kept
// at the window's bottom edge whatever size is shown.
void CDialog::PaintBackground(HDC dc, const RECT& area) const {
  CSkinForm* form = CurrentForm();
  HBITMAP picture = form ? form->PaintPicture() : nullptr;
  // With no current form or no paint copy of its background, the area is left unpainted.
  if (!picture) return;
  // The picture must be selected into a memory DC before BitBlt can copy from it; if selecting
  // fails, nothing is drawn.
  core::CScopedCreatedDC memory(::CreateCompatibleDC(dc));
  core::CScopedSelectObject selected(memory.Get(), picture);
  if (!selected.IsValid()) return;
  ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, memory.Get(),
           area.left, area.top, SRCCOPY);
  // The picture is in window coordinates, so the dirty area is copied from the same place. Then
  // the last `down` rows of the full background go to the last `down` rows of the client area. For
  // example, with a background 400 high, down 40 and a client 300 high, source rows 360..399 land
  // on rows 260..299.
  const int down = form->GetDown();
  // Zero or negative down means there is no bottom strip.
  if (down <= 0) return;
  RECT client;
  ::GetClientRect(Window(), &client);
  const SIZE full = form->BackgroundSize();
  ::BitBlt(dc, 0, client.bottom - down, full.cx, down, memory.Get(), 0, full.cy - down, SRCCOPY);
}

void CDialog::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(Window(), &paint);
  PaintBackground(dc, paint.rcPaint);
  // Every paint applies the stored visible flags of the four special controls again.
  ShowSpecialControls();
  ::EndPaint(Window(), &paint);
}

void CDialog::ShowSpecialControls() const {
  for (const CSkinControl* control :
       {captionText_.get(), versionText_.get(), stepText_.get(), stepBackground_.get()}) {
    // SW_SHOWNA shows the window without activating it, so the dialog stays active.
    if (control && control->Window())
      ::ShowWindow(control->Window(), control->IsVisible() ? SW_SHOWNA : SW_HIDE);
  }
}

// Moves a special control to its theme rectangle and shows or hides it.
void CDialog::PlaceSpecial(CSkinControl* control, bool show) const {
  if (!control || !control->Window()) return;
  // The flag is stored first, so the next paint's ShowSpecialControls makes the same choice.
  control->SetVisible(show);
  RECT rect;
  control->GetRect(&rect);
  ::SetWindowPos(control->Window(), nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CDialog::UpdateStepNumber() {
  const int steps = static_cast<int>(forms_.size());
  // These checks keep currentStep_ - 1 inside pageNumbers_, which has one entry per loaded step.
  if (!stepText_ || currentStep_ < 1 || currentStep_ > steps) return;
  const int page = pageNumbers_[currentStep_ - 1];
  // Page 0, which every step gets on load, or numberingOff_ hides both the number and its
  // background; the text is still set.
  const bool show = page >= 1 && !numberingOff_;
  PlaceSpecial(stepBackground_.get(), show);
  const std::wstring text = FormatString(kStrStepNumber, page, totalPages_);
  ::SetWindowTextW(stepText_->Window(), text.c_str());
  PlaceSpecial(stepText_.get(), show);
}

void CDialog::ShowStepControls(const CSkinForm* current) const {
  for (const auto& form : forms_) {
    for (unsigned i = 0; i < form->GetControlCount(); ++i) {
      const CSkinControl* control = form->Control(i);
      // Only the current form's controls whose flag is visible are shown; every control of every
      // other form is hidden.
      const bool show = form.get() == current && control->IsVisible();
      if (control->Window()) ::ShowWindow(control->Window(), show ? SW_SHOWNA : SW_HIDE);
    }
  }
}

// On the parent when there is one, else on the work area of the monitor
// the window is on.
void CDialog::CentreWindow() const {
  RECT window, area;
  ::GetWindowRect(Window(), &window);
  HWND parent = ::GetParent(Window());
  // The parent's window rectangle is used, not its client area.
  if (parent) {
    ::GetWindowRect(parent, &area);
  } else {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(Window(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    area = monitor.rcWork;
  }
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // For example, a work area from 0 to 1920 and a window 500 wide give x = 710. A window larger
  // than the area gets a negative offset and sticks out equally on both sides.
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  ::SetWindowPos(Window(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace skin
