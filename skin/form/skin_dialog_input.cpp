// CDialog: the messages of the dialog: painting, dragging, commands and
// their reflection to the controls, the timer and the size lock.
#include "skin/form/control_ids.h"
#include "skin/form/control_kinds.h"
#include "skin/form/skin_dialog.h"
#include "skin/window/window_object.h"

namespace skin {
namespace {

// SC_MOVE | HTCAPTION: move the window with the mouse from where it is.
const WPARAM kDragMove = 0xF012;
const int kAnimationPhaseStep = 8;
const WORD kClickCode = 0;
const WORD kSelectionChangeCode = 1;

}  // namespace

bool CDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if ((message >= kFirstCallbackMessage && message <= kLastCallbackMessage) ||
      message == WM_COPYDATA) {
    *result = messageCallback_ ? messageCallback_(messageContext_, message, wParam, lParam) : 0;
    return true;
  }
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return true;
    case WM_ERASEBKGND: {
      RECT area;
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (::GetClipBox(dc, &area) != ERROR) PaintBackground(dc, area);
      *result = 1;
      return true;
    }
    case WM_LBUTTONDOWN:
      ::ReleaseCapture();
      ::SendMessageW(Window(), WM_SYSCOMMAND, kDragMove, 0);
      return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      return true;
    case WM_COMMAND:
      return OnCommand(wParam, lParam, result);
    case WM_TIMER:
      OnTimer(wParam);
      return true;
    case WM_QUERYUISTATE:
      // The controls ask whether to draw their focus marks.
      *result = keyboardCues_ ? 0 : UISF_HIDEFOCUS;
      return true;
    case DM_GETDEFID:
      // No default button: Enter never becomes IDOK, the close button.
      *result = 0;
      return true;
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
    case WM_WINDOWPOSCHANGING:
      return OnSizeMessage(message, lParam);
    default: {
      bool reflected = false;
      *result = window::ReflectToChild(Window(), message, wParam, lParam, &reflected);
      return reflected;
    }
  }
}

// Clicks (IDOK and IDCANCEL as the close button) and selection changes go
// to the launcher logic; every other notification back to its control.
bool CDialog::OnCommand(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const WORD code = HIWORD(wParam);
  if (code == kClickCode) {
    const int id = LOWORD(wParam);
    if (notify_) notify_->OnBtnClicked(id == IDOK || id == IDCANCEL ? kCtlClose : id);
    return true;
  }
  if (code == kSelectionChangeCode) {
    if (notify_) notify_->OnCBNSelChange(wParam);
    return true;
  }
  bool reflected = false;
  *result = window::ReflectToChild(Window(), WM_COMMAND, wParam, lParam, &reflected);
  return reflected;
}

void CDialog::OnTimer(UINT_PTR id) {
  if (timerCallback_ && timerCallback_(timerContext_, id)) return;
  animationPhase_ += kAnimationPhaseStep;
  const CSkinForm* form = CurrentForm();
  if (!form) return;
  for (unsigned i = 0; i < form->GetControlCount(); ++i) {
    CSkinControl* control = form->Control(i);
    if (control->GetKind() == kKindSpriteRange && control->IsVisible())
      control->SetAnimationPhase(animationPhase_);
  }
}

// While the user moves the window a step change keeps the window's size
// from following the move loop's idea of it.
bool CDialog::OnSizeMessage(UINT message, LPARAM lParam) {
  if (message == WM_ENTERSIZEMOVE) {
    moving_ = true;
  } else if (message == WM_EXITSIZEMOVE) {
    moving_ = false;
    sizeLocked_ = false;
  } else if (sizeLocked_) {
    auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
    position->cx = lockedSize_.cx;
    position->cy = lockedSize_.cy;
  }
  return false;
}

}  // namespace skin
