#include "skin/window/dialog_base.h"

namespace skin::window {

struct CDialogBase::InitData {
  CDialogBase* self;
  LPARAM param;
  bool refused;
};

namespace {

// An empty popup dialog template: style, no controls, 0 x 0 dialog units,
// no menu, the default class and an empty title. DWORD aligned.
struct EmptyTemplate {
  DLGTEMPLATE header;
  WORD menu = 0;
  WORD windowClass = 0;
  WORD title = 0;
  WORD padding = 0;
};

// Messages whose answer a dialog procedure returns itself instead of
// through DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
         message == WM_COMPAREITEM || message == WM_VKEYTOITEM || message == WM_CHARTOITEM ||
         message == WM_QUERYDRAGICON;
}

}  // namespace

CDialogBase::~CDialogBase() { Destroy(); }

bool CDialogBase::Create(HINSTANCE instance, int templateId, HWND parent, LPARAM initParam) {
  if (window_) {
    ::SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  InitData data = {this, initParam, false};
  HWND made = ::CreateDialogParamW(instance, MAKEINTRESOURCEW(templateId), parent, &DialogProc,
                                   reinterpret_cast<LPARAM>(&data));
  return Finish(made, data);
}

bool CDialogBase::CreateEmpty(HINSTANCE instance, HWND parent, LPARAM initParam) {
  if (window_) {
    ::SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  EmptyTemplate empty = {};
  empty.header.style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU;
  InitData data = {this, initParam, false};
  HWND made = ::CreateDialogIndirectParamW(instance, &empty.header, parent, &DialogProc,
                                           reinterpret_cast<LPARAM>(&data));
  return Finish(made, data);
}

// A refusal of OnInitDialog destroys what CreateDialog made, whether or not
// the system already gave up on the window itself.
bool CDialogBase::Finish(HWND made, const InitData& data) {
  if (!data.refused) return made != nullptr;
  if (window_) ::DestroyWindow(window_);
  window_ = nullptr;
  ::SetLastError(ERROR_INVALID_DATA);
  return false;
}

void CDialogBase::Destroy() {
  if (window_) ::DestroyWindow(window_);
}

bool CDialogBase::PreTranslateMessage(MSG* message) {
  if (!window_ || !message) return false;
  return PreTranslateKeyboard(*message) || ::IsDialogMessageW(window_, message);
}

INT_PTR CALLBACK CDialogBase::DialogProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* data = reinterpret_cast<InitData*>(lParam);
    data->self->window_ = window;
    ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(data->self));
    data->refused = !data->self->OnInitDialog(data->param);
    return FALSE;  // the dialog sets its own focus
  }
  auto* self = reinterpret_cast<CDialogBase*>(::GetWindowLongPtrW(window, DWLP_USER));
  if (!self) return FALSE;
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, DWLP_USER, 0);
    self->window_ = nullptr;
    return FALSE;
  }
  LRESULT result = 0;
  if (!self->OnMessage(message, wParam, lParam, &result)) return FALSE;
  if (AnswersDirectly(message)) return static_cast<INT_PTR>(result);
  ::SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace skin::window
