// The dialog's pages as the flows see them: the step shown at the page
// size of the run, the waiting and download pages, the message boxes, and
// the controls of the current page by id.
#pragma once

#include <string>

#include "logic/flow_interfaces.h"
#include "logic/launch_context.h"
#include "skin/form/skin_dialog.h"

namespace logic {

class CPages : public ILauncherView {
 public:
  CPages(LaunchContext& context, skin::CDialog& dialog) : context_(context), dialog_(dialog) {}
  CPages(const CPages&) = delete;
  CPages& operator=(const CPages&) = delete;

  // ILauncherView
  HWND Window() const override { return dialog_.Window(); }
  void ShowStep(int step) override;
  void SetPageSize(int sizeIndex) override { sizeIndex_ = sizeIndex; }
  void ShowWaitingPage(int kind) override;
  int CurrentPage() const override { return currentPage_; }
  int WaitKind() const override { return waitKind_; }
  void ShowMessageBoxById(int stringId, int kind, int buttons, bool errorStyle) override;
  void ShowMessageBoxText(const std::wstring& text, int kind, int buttons,
                          bool errorStyle) override;
  void ShowDownloadPage() override;
  void ShowFileError(const std::string& entry, int32_t errorCode) override;
  void ShowProgress(const std::wstring& text, int percent) override;
  void SetCaption(const std::wstring& caption) override;
  bool HasControl(int id) const override { return dialog_.GetControlById(id) != nullptr; }
  bool IsChecked(int id) const override;
  void SetChecked(int id, bool checked) override;
  bool ToggleChecked(int id) override;
  void SetEnabled(int id, bool enabled) override;
  void ShowControl(int id, bool show) override;
  std::wstring ControlText(int id) const override;
  void SetControlText(int id, const std::wstring& text) override;
  void AddListLine(int id, const std::wstring& text) override;
  void ShowRichText(int id, const std::wstring& text, int lineLength, bool logLines) override;
  void SetProgressPos(int id, int percent) override;
  void FocusControl(int id) override;

 private:
  HWND ControlWindow(int id) const;
  void NotBuilt(const std::wstring& what) const;

  LaunchContext& context_;
  skin::CDialog& dialog_;
  int sizeIndex_ = 0;
  int currentPage_ = 0;
  int waitKind_ = 0;
};

}  // namespace logic
