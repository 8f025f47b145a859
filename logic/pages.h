// The dialog's pages as the flows see them: the step shown at the page
// size of the run, the waiting, download and progress pages, the choice
// pages with their numbers, the message box, and the controls of the
// current page by id.
#pragma once

#include <string>
#include <vector>

#include "logic/flow_interfaces.h"
#include "logic/launch_context.h"
#include "logic/message_box.h"
#include "logic/text_items.h"
#include "skin/form/skin_dialog.h"
#include "skin/skin_form_notify.h"

namespace logic {

class CPages : public ILauncherView {
 public:
  CPages(LaunchContext& context, skin::CDialog& dialog) : context_(context), dialog_(dialog) {}
  CPages(const CPages&) = delete;
  CPages& operator=(const CPages&) = delete;

  // The texts with values and the install page's options; both outlive
  // the pages.
  void SetNeighbours(ITextItems* texts, IPageControls* options) {
    texts_ = texts;
    options_ = options;
  }
  // The message box, the buttons a page presses for the player and the
  // installation's terms page; all outlive the pages.
  void SetFlows(CMessageBox* box, skin::ISkinFormNotify* buttons, IInstallControl* install) {
    box_ = box;
    buttons_ = buttons;
    install_ = install;
  }

  // The additional applications' pages: the page of index, the choices of
  // the page shown kept, back and next (true when the choices are done),
  // and the help text of a row of the page shown.
  void ShowExtAppPage(int index);
  void StoreExtAppChoices();
  void OnBackExtApp();
  bool OnNextExtApp();
  std::wstring ExtAppHelp(int row) const;
  // A click on an application's check box (id 12385 to 12387) changes its
  // choice while the applications' page shows that application; false
  // (nothing changed) for any other control or page.
  bool ToggleExtAppChoice(int id);
  // The numbers again, after the portable choice changed.
  void RenumberChoicePages();

  // ILauncherView
  HWND Window() const override { return dialog_.Window(); }
  void ShowStep(int step) override;
  void SetPageSize(int sizeIndex) override { sizeIndex_ = sizeIndex; }
  void ShowWaitingPage(int kind) override;
  int CurrentPage() const override { return currentPage_; }
  int WaitKind() const override { return waitKind_; }
  void ShowMessageBoxById(int stringId, int kind, int buttons, bool errorStyle) override;
  void ShowMessageBoxText(const std::wstring& text, int kind, int buttons, bool errorStyle,
                          int extra) override;
  void ShowSystemError(const std::wstring& text, uint32_t code) override;
  void ShowDownloadPage() override;
  void ShowFileError(const std::string& entry, int32_t errorCode) override;
  void ShowProgress(const std::wstring& text, int percent) override;
  void ShowProgressPage(int headline, bool hideInstallControls) override;
  void ShowWorkProgress(int percent) override;
  void ShowKbProgress(uint32_t received, uint32_t size) override;
  void HideInstallControls() override;
  void RestoreInstallOptions() override;
  void SetWaitingPageNumbers(int checking, int launch) override {
    checkingPageNumber_ = checking;
    launchPageNumber_ = launch;
  }
  void BeginChoicePages(const std::list<update::ExtAppInfo>& offered,
                        bool intAppChanges) override;
  const std::vector<update::ExtAppInfo>& OfferedExtApps() const override {
    return offeredExtApps_;
  }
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
  int MaxCharsInLine(int id) const override;

 private:
  HWND ControlWindow(int id) const;
  bool IsShown(int id) const;
  // The bar at percent, clamped to 0..100, when it shows.
  void SetVisibleBar(int id, int percent);
  void SetText(int id, int format, std::initializer_list<TextItem> args = {});
  // The install page's buttons and check boxes, by id.
  void EnableAll(std::initializer_list<int> ids, bool enabled);
  void ShowAll(std::initializer_list<int> ids, bool show);
  void NumberChoicePages(bool intAppChanges);
  // The index in offeredExtApps_ of the application on a row of the page
  // shown; (size_t)-1 for a row past the last application or outside the
  // page.
  size_t OfferedOnRow(int row) const;
  // A button pressed for the player.
  void Press(int id);

  LaunchContext& context_;
  skin::CDialog& dialog_;
  int sizeIndex_ = 0;
  int currentPage_ = 0;
  int waitKind_ = 0;
  int checkingPageNumber_ = 0;
  int launchPageNumber_ = 0;
  ITextItems* texts_ = nullptr;
  IPageControls* options_ = nullptr;
  CMessageBox* box_ = nullptr;
  skin::ISkinFormNotify* buttons_ = nullptr;
  IInstallControl* install_ = nullptr;
  std::vector<update::ExtAppInfo> offeredExtApps_;
  int extAppPageIndex_ = 0;
  int extAppPageCount_ = 0;
  int extAppPageBase_ = 0;
  bool intAppChanges_ = false;
};

}  // namespace logic
