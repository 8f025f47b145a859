// CDialog: the keyboard as in every Windows dialog. Tab and Shift+Tab (and
// the arrow keys on a button) move the focus over the current step's
// controls in reading order, wrapping around; Enter presses the focused
// button or check box (Space does too, through the system button); Esc is
// the caption close. Focus marks show once the keyboard was used.
#include "skin/form/control_ids.h"
#include "skin/form/control_kinds.h"
#include "skin/form/focus_order.h"
#include "skin/form/skin_dialog.h"

namespace skin {
namespace {

// The caption close is reached with Esc, as a title bar's close is; it is
// no stop of Tab, so Enter on a newly shown page never closes the launcher.
bool IsKeyboardStop(const CSkinControl* control) {
  return control->TakesFocus() && control->ControlId() != kCtlClose;
}

bool IsArrow(WPARAM key) {
  return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

}  // namespace

bool CDialog::PreTranslateKeyboard(const MSG& message) {
  if (message.message != WM_KEYDOWN || !OwnsWindow(message.hwnd)) return false;
  ShowKeyboardCues();
  MSG asked = message;
  const LRESULT wants = ::SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam,
                                       reinterpret_cast<LPARAM>(&asked));
  const WPARAM key = message.wParam;
  if (key == VK_TAB) {
    if (wants & DLGC_WANTTAB) return false;
    MoveFocus(::GetKeyState(VK_SHIFT) >= 0);
    return true;
  }
  if (IsArrow(key)) {
    if (wants & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) return false;
    MoveFocus(key == VK_RIGHT || key == VK_DOWN);
    return true;
  }
  if (key != VK_RETURN && key != VK_ESCAPE) return false;
  // An open drop-down list takes Enter and Esc itself.
  if (wants & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS)) return false;
  if (key == VK_RETURN) PressFocusedButton();
  else ::SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return true;
}

bool CDialog::OwnsWindow(HWND window) const {
  return Window() && window && (window == Window() || ::IsChild(Window(), window));
}

// Shown: the window is visible and lies at least partly inside the step's
// current size (a smaller size cuts off the controls below it).
bool CDialog::IsShownOnStep(const CSkinControl* control, const CSkinForm* form) const {
  HWND window = control->Window();
  if (!window || !(::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE)) return false;
  RECT shown, place, both;
  form->GetRect(&shown);
  ::OffsetRect(&shown, -shown.left, -shown.top);
  control->GetRect(&place);
  return ::IntersectRect(&both, &shown, &place) != FALSE;
}

// The keyboard stops of the current step in reading order, and the focused
// control among them even when it is no stop (a list focused by the logic),
// so that Tab goes on from where the focus is.
std::vector<CSkinControl*> CDialog::FocusOrder() const {
  std::vector<CSkinControl*> controls;
  std::vector<RECT> places;
  const CSkinForm* form = CurrentForm();
  HWND focus = ::GetFocus();
  for (unsigned i = 0; form && i < form->GetControlCount(); ++i) {
    CSkinControl* control = form->Control(i);
    if (!IsShownOnStep(control, form)) continue;
    if (!IsKeyboardStop(control) && control->Window() != focus) continue;
    RECT place;
    control->GetRect(&place);
    controls.push_back(control);
    places.push_back(place);
  }
  std::vector<CSkinControl*> ordered;
  for (size_t index : ReadingOrder(places)) ordered.push_back(controls[index]);
  return ordered;
}

CSkinControl* CDialog::FocusedControl() const {
  const CSkinForm* form = CurrentForm();
  HWND focus = ::GetFocus();
  for (unsigned i = 0; form && focus && i < form->GetControlCount(); ++i)
    if (form->Control(i)->Window() == focus) return form->Control(i);
  return nullptr;
}

// A step without a keyboard stop gives the focus to the caption text, or
// to the dialog itself, so that Tab always starts from a known place.
void CDialog::FocusFirstControl() {
  for (CSkinControl* control : FocusOrder()) {
    if (!IsKeyboardStop(control)) continue;
    ::SetFocus(control->Window());
    return;
  }
  ::SetFocus(captionText_ && captionText_->Window() ? captionText_->Window() : Window());
}

// A new step starts at its first stop. The step shown again (in another
// size, or with other controls) keeps the focus where the player put it
// while that control is still a stop on it.
void CDialog::FocusStep(bool sameStep) {
  const CSkinControl* focused = sameStep ? FocusedControl() : nullptr;
  if (focused && IsKeyboardStop(focused) && IsShownOnStep(focused, CurrentForm())) return;
  FocusFirstControl();
}

// From the focused control to the next stop (or the previous one), around
// the end; without a focused control on the step, from before the first
// (or after the last).
void CDialog::MoveFocus(bool forward) {
  const std::vector<CSkinControl*> order = FocusOrder();
  const int count = static_cast<int>(order.size());
  HWND focus = ::GetFocus();
  int at = forward ? count - 1 : 0;
  for (int i = 0; i < count; ++i)
    if (order[i]->Window() == focus) at = i;
  for (int step = 1; step <= count; ++step) {
    const int index = ((at + (forward ? step : -step)) % count + count) % count;
    if (!IsKeyboardStop(order[index])) continue;
    ::SetFocus(order[index]->Window());
    return;
  }
}

// The same command a mouse click on the button sends.
void CDialog::PressFocusedButton() {
  CSkinControl* control = FocusedControl();
  if (!control || control->GetKind() != kKindButton || !control->TakesFocus()) return;
  HWND button = control->Window();
  ::SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

void CDialog::ShowKeyboardCues() {
  if (keyboardCues_) return;
  keyboardCues_ = true;
  HWND focus = ::GetFocus();
  if (focus != Window() && OwnsWindow(focus)) ::InvalidateRect(focus, nullptr, FALSE);
}

}  // namespace skin
