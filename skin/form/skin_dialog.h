// The launcher's one top-level window: a modeless dialog built from the
// theme at WM_INITDIALOG, with one form per step and one child window per
// control. It shows one step at a time, paints the step's background,
// shapes itself after it, lets the user drag it by the background and
// passes clicks and selections to its notification target.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "core/handle.h"
#include "skin/form/skin_form.h"
#include "skin/skin_form_notify.h"
#include "skin/window/dialog_base.h"

namespace skin {

// Why a theme could not be loaded; the numbers are the theme's failure
// codes.
enum class ThemeError {
  kNone = -1,
  kNoRegion = 0,     // no common/region
  kNoSteps = 1,      // no forms, or no step in it
  kBadStep = 3,      // a step without num or background
  kNoWindow = 4,     // a control window could not be created
};

// Messages of the launcher logic that the dialog hands to its message
// callback, together with WM_COPYDATA.
const UINT kFirstCallbackMessage = WM_USER + 1300;
const UINT kLastCallbackMessage = WM_USER + 1800;
// The dialog's own animation timer.
const UINT_PTR kAnimationTimerId = 1;

class CDialog : public window::CDialogBase {
 public:
  // A message from kFirstCallbackMessage to kLastCallbackMessage, or
  // WM_COPYDATA; its result is the message's answer.
  using MessageCallback = LRESULT (*)(void* context, UINT message, WPARAM wParam, LPARAM lParam);
  // A WM_TIMER tick; true when the callback handled the timer.
  using TimerCallback = bool (*)(void* context, UINT_PTR id);

  CDialog();
  ~CDialog() override;

  // Set before Create.
  void SetTitle(const std::wstring& title) { title_ = title; }
  void SetVersionText(const std::wstring& version) { version_ = version; }
  void SetCaptionText(const std::string& utf8Caption) { caption_ = utf8Caption; }
  void SetNotify(ISkinFormNotify* notify) { notify_ = notify; }
  void SetMessageCallback(MessageCallback callback, void* context);
  void SetTimerCallback(TimerCallback callback, void* context);

  // Creates the dialog (hidden) from the template templateId and loads the
  // theme whose root element is themeRoot (which must outlive the dialog).
  // False when the window cannot be made or the theme fails; ThemeFailure
  // then says why (kNone: the window itself failed, GetLastError has it).
  bool Create(HINSTANCE instance, int templateId, const tinyxml2::XMLElement* themeRoot);
  // The same from an empty template in memory, for tools and tests.
  bool CreateEmpty(HINSTANCE instance, const tinyxml2::XMLElement* themeRoot);
  ThemeError ThemeFailure() const { return themeError_; }

  // Shows the step numbered num in the size with index sizeIndex. False, and
  // nothing changed, when no step has that number.
  bool ShowStep(int num, int sizeIndex);
  int CurrentStep() const { return currentStep_; }
  // The control whose window has the id id, on any step; null when none
  // (the form keeps it).
  ISkinable* GetControlById(int id) const;
  // Every control with the window id id shows from now on, or not: at
  // once on the current step, on the others when their step shows. False
  // when there is none.
  bool SetControlVisible(int id, bool visible);
  // The page number shown on step (1 .. number of steps; others ignored).
  void SetPageNumber(int step, int page);
  // 0 for a step without a number (or no such step).
  int PageNumber(int step) const {
    return step >= 1 && step <= static_cast<int>(pageNumbers_.size()) ? pageNumbers_[step - 1] : 0;
  }
  void SetTotalPages(int total) { totalPages_ = total; }
  void SetNumberingOff(bool off) { numberingOff_ = off; }
  // The keyboard focus to the first control of the step that takes it.
  void FocusFirstControl();
  // Writes the page number of the visible step again, in the current
  // language.
  void RefreshStepNumber() { UpdateStepNumber(); }

  size_t FormCount() const { return forms_.size(); }
  CSkinForm* Form(size_t index) const { return index < forms_.size() ? forms_[index].get() : nullptr; }
  // The special controls, null when absent.
  CSkinControl* CaptionText() const { return captionText_.get(); }
  CSkinControl* StepText() const { return stepText_.get(); }
  CSkinControl* VersionText() const { return versionText_.get(); }
  CSkinControl* StepBackground() const { return stepBackground_.get(); }
  // True once the keyboard was used on the dialog: from then on the focused
  // control shows its focus mark.
  bool ShowsKeyboardCues() const { return keyboardCues_; }
  // The animation timer's period; 0 without animation.
  UINT AnimationElapse() const { return animation_ ? animationElapse_ : 0; }
  const RegionSettings& Region() const { return regionSettings_; }

 protected:
  bool OnInitDialog(LPARAM initParam) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  bool PreTranslateKeyboard(const MSG& message) override;

 private:
  // Loading (skin_dialog_load.cpp).
  ThemeError LoadTheme(const tinyxml2::XMLElement* root);
  void SetIcons();
  void ReadRegionSettings(const tinyxml2::XMLElement* region);
  ThemeError LoadForms(const tinyxml2::XMLElement* forms, const tinyxml2::XMLElement* profiles);
  ThemeError CreateControlWindows();
  void LoadSpecialControls(const tinyxml2::XMLElement* forms,
                           const tinyxml2::XMLElement* profiles);
  std::unique_ptr<CSkinControl> LoadSpecial(const tinyxml2::XMLElement* element,
                                            const tinyxml2::XMLElement* profiles, int32_t kind);
  void StartAnimation(const tinyxml2::XMLElement* root);
  void MakePopup();
  void ClearTheme();

  // Painting and the step display (skin_dialog_paint.cpp).
  CSkinForm* CurrentForm() const;
  void PaintBackground(HDC dc, const RECT& area) const;
  void OnPaint();
  void ShowSpecialControls() const;
  void UpdateStepNumber();
  void ShowStepControls(const CSkinForm* current) const;
  void PlaceSpecial(CSkinControl* control, bool show) const;
  void CentreWindow() const;

  // Input (skin_dialog_input.cpp).
  bool OnCommand(WPARAM wParam, LPARAM lParam, LRESULT* result);
  void OnTimer(UINT_PTR id);
  bool OnSizeMessage(UINT message, LPARAM lParam);

  // The keyboard (skin_dialog_keyboard.cpp).
  bool OwnsWindow(HWND window) const;
  bool IsShownOnStep(const CSkinControl* control, const CSkinForm* form) const;
  std::vector<CSkinControl*> FocusOrder() const;
  CSkinControl* FocusedControl() const;
  void FocusStep(bool sameStep);
  void MoveFocus(bool forward);
  void PressFocusedButton();
  void ShowKeyboardCues();

  std::wstring title_;
  std::wstring version_;
  bool sizeLocked_ = false;
  bool moving_ = false;
  SIZE lockedSize_ = {0, 0};
  std::string caption_;  // UTF-8
  bool animation_ = false;
  UINT animationElapse_ = 10;
  int animationPhase_ = 0;
  int currentStep_ = -1;
  ISkinFormNotify* notify_ = nullptr;
  std::vector<std::unique_ptr<CSkinForm>> forms_;
  std::vector<int> pageNumbers_;  // index = step number - 1
  std::unique_ptr<CSkinControl> captionText_;
  std::unique_ptr<CSkinControl> versionText_;
  std::unique_ptr<CSkinControl> stepText_;
  std::unique_ptr<CSkinControl> stepBackground_;
  int totalPages_ = 0;
  bool numberingOff_ = false;
  bool keyboardCues_ = false;
  MessageCallback messageCallback_ = nullptr;
  void* messageContext_ = nullptr;
  TimerCallback timerCallback_ = nullptr;
  void* timerContext_ = nullptr;

  HINSTANCE instance_ = nullptr;
  RegionSettings regionSettings_;
  ThemeError themeError_ = ThemeError::kNone;
  core::CScopedIcon bigIcon_;
  core::CScopedIcon smallIcon_;
};

}  // namespace skin
