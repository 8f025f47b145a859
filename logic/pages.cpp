/*
 * CPages carries out the flows' requests on the skinned dialog. A step is shown at the stored size
 * index, and a message box goes through the CMessageBox given to SetFlows. Controls are found by
 * id on the dialog. Their text, list lines and focus are set through the control's window handle
 * with Win32 calls. When the dialog, the control or the expected control kind is missing, each
 * method does nothing or returns an empty or false result, so callers may ask for ids the theme
 * lacks.
 */
#include "logic/pages.h"

#include <windows.h>

#include <commctrl.h>

#include "core/text.h"
#include "logic/error_texts.h"
#include "skin/controls/control_interfaces.h"
#include "skin/localisation/current_language.h"
#include "skin/richtext/rich_text_list.h"

namespace logic {

// A page the theme does not have changes nothing on screen.
void CPages::ShowStep(int step) {
  // currentPage_ takes the requested step before the dialog is asked, so CurrentPage reports it
  // even when the theme lacks that step.
  currentPage_ = step;
  if (!dialog_.ShowStep(step, sizeIndex_)) context_.Log(L"No step " + std::to_wstring(step));
}

// The id is looked up as a localised string, and the extra argument is passed as 0.
void CPages::ShowMessageBoxById(int stringId, int kind, int buttons, bool errorStyle) {
  ShowMessageBoxText(skin::GetString(stringId), kind, buttons, errorStyle, 0);
}

void CPages::ShowMessageBoxText(const std::wstring& text, int kind, int buttons, bool errorStyle,
                                int extra) {
  // Until SetFlows supplies a box, every message sent here is dropped without a log.
  if (box_) box_->Show(text, kind, buttons, errorStyle, extra);
}

void CPages::ShowSystemError(const std::wstring& text, uint32_t code) {
  ShowMessageBoxText(SystemErrorText(text, code), kBoxInstallFolder, MB_OKCANCEL, true, kExtraNone);
}

void CPages::ShowFileError(const std::string& entry, int32_t errorCode) {
  // The signed code is reinterpreted bit for bit, so -1 reaches FileErrorText as 0xFFFFFFFF.
  ShowMessageBoxText(FileErrorText(entry, static_cast<uint32_t>(errorCode)), kBoxQuit, MB_OK, false,
                     kExtraNone);
}

void CPages::SetCaption(const std::wstring& caption) {
  if (dialog_.Window()) ::SetWindowTextW(dialog_.Window(), caption.c_str());
}

HWND CPages::ControlWindow(int id) const {
  // The dialog is asked for the control only once it has a window; otherwise there is no handle.
  skin::ISkinable* control = dialog_.Window() ? dialog_.GetControlById(id) : nullptr;
  return control ? control->GetWindow() : nullptr;
}

bool CPages::IsChecked(int id) const {
  // AsControl yields null for a missing control or one that is not a button, which reads as
  // unchecked.
  auto* box = skin::AsControl<skin::ISkinButton>(dialog_.GetControlById(id));
  return box && box->IsChecked();
}

void CPages::SetChecked(int id, bool checked) {
  if (auto* box = skin::AsControl<skin::ISkinButton>(dialog_.GetControlById(id)))
    box->SetChecked(checked);
}

bool CPages::ToggleChecked(int id) {
  auto* box = skin::AsControl<skin::ISkinButton>(dialog_.GetControlById(id));
  // False when there is no such button; otherwise it is the button's own answer.
  return box && box->ToggleChecked();
}

void CPages::SetEnabled(int id, bool enabled) {
  if (auto* button = skin::AsControl<skin::ISkinButton>(dialog_.GetControlById(id)))
    button->SetEnabled(enabled);
}

void CPages::ShowControl(int id, bool show) {
  if (dialog_.Window()) dialog_.SetControlVisible(id, show);
}

std::wstring CPages::ControlText(int id) const {
  HWND window = ControlWindow(id);
  if (!window) return std::wstring();
  const int length = ::GetWindowTextLengthW(window);
  // The buffer leaves room for the terminator, and the resize keeps only the characters copied:
  // for "abc" the length is 3, the buffer is 4 and the result is 3.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, &text[0], length + 1)));
  return text;
}

void CPages::SetControlText(int id, const std::wstring& text) {
  HWND window = ControlWindow(id);
  if (!window) return;
  ::SetWindowTextW(window, text.c_str());
  ::InvalidateRect(window, nullptr, TRUE);
}

void CPages::AddListLine(int id, const std::wstring& text) {
  HWND window = ControlWindow(id);
  if (!window) return;
  // The copy exists because pszText needs a non-const pointer.
  std::wstring line = text;
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  // An index one past the item count still places the line at the end of the list.
  item.iItem = static_cast<int>(::SendMessageW(window, LVM_GETITEMCOUNT, 0, 0)) + 1;
  item.pszText = &line[0];
  ::SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void CPages::ShowRichText(int id, const std::wstring& text, int lineLength, bool logLines) {
  HWND window = ControlWindow(id);
  if (!window) return;
  ::SendMessageW(window, LVM_DELETEALLITEMS, 0, 0);
  // The old lines are deleted first so the text replaces them; the renderer takes UTF-8 and gets
  // the log only when logLines is set.
  skin::RenderRichText(window, core::WideToUtf8(text), lineLength, logLines ? context_.log : nullptr);
  ::InvalidateRect(window, nullptr, TRUE);
}

void CPages::SetProgressPos(int id, int percent) {
  if (auto* progress = skin::AsControl<skin::ISkinProgress>(dialog_.GetControlById(id)))
    progress->SetPos(percent);
}

int CPages::MaxCharsInLine(int id) const {
  auto* list = skin::AsControl<skin::ISkinListBox>(dialog_.GetControlById(id));
  // 0 when the control is missing or not a list box.
  return list ? list->MaxCharsInLine() : 0;
}

void CPages::FocusControl(int id) {
  if (HWND window = ControlWindow(id)) ::SetFocus(window);
}

}  // namespace logic
