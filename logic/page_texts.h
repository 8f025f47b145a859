// What the dialog's controls say: the check of the controls the launcher
// cannot do without, every control's text from the string table (again
// after each language change), the texts that carry values, the language
// combo box's lines, the portable check box's tooltip and the options of
// the single install page.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <map>
#include <vector>

#include "core/handle.h"
#include "logic/flow_interfaces.h"
#include "logic/launch_context.h"
#include "logic/text_items.h"
#include "skin/form/skin_dialog.h"
#include "skin/localisation/languages.h"

namespace logic {

// The text the launcher ends with when a control it needs is missing and
// the control has no failure text of its own.
extern const wchar_t kSkinCheckFailed[];

class CPageTexts : public ITextItems, public IPageControls {
 public:
  CPageTexts(LaunchContext& context, skin::CDialog& dialog, skin::CLanguages& languages)
      : context_(context), dialog_(dialog), languages_(languages) {}
  ~CPageTexts() override = default;
  CPageTexts(const CPageTexts&) = delete;
  CPageTexts& operator=(const CPageTexts&) = delete;

  // view shows the install page; languageView takes the language chosen
  // while the texts are filled in. Both must outlive this object.
  void SetNeighbours(ILauncherView* view, skin::ILanguageView* languageView) {
    view_ = view;
    languageView_ = languageView;
  }

  // Null when every control the launcher needs exists; otherwise the text
  // the launcher ends with (a list's own text, or kSkinCheckFailed).
  const wchar_t* CheckSkinControls() const;
  // The window text of control id := string number; true also when the
  // control is missing.
  bool SetControlText(int id, int number);
  // Every control's text in the current language, the language combo
  // box's lines (once) with the chosen language selected, the tooltip and
  // the texts with values. True.
  bool InitPageTexts();
  // Renders the text with values of control id again (-1: of every
  // control).
  void ApplyTextItems(int id);
  // The portable check box's explanation as its tooltip, replacing the
  // previous one; false without the check box or when the tooltip window
  // cannot be made (GetLastError).
  bool InitTooltips();
  // Before the dialog goes, on its thread.
  void DestroyTooltips() { tooltip_.Reset(); }
  HWND Tooltip() const { return tooltip_.Get(); }

  // ITextItems
  void SetTextItem(int id, const TextItem& format, std::initializer_list<TextItem> args) override;
  void SetEditCaptionString(int number) override;
  // IPageControls
  void SetLanguageControlsEnabled(bool enabled) override;
  void ShowInstallOptions(bool show) override;

 private:
  bool HasControl(int id) const { return dialog_.GetControlById(id) != nullptr; }
  HWND ControlWindow(int id) const;
  void SetWindowText(int id, const std::wstring& text) const;
  void SetSinglePageTexts();
  void SetCommonTexts();
  void FillLanguageBox();

  LaunchContext& context_;
  skin::CDialog& dialog_;
  skin::CLanguages& languages_;
  ILauncherView* view_ = nullptr;
  skin::ILanguageView* languageView_ = nullptr;
  std::map<int, std::vector<TextItem>> items_;  // control id -> format and arguments
  int editCaptionString_ = 0;
  bool startLanguageShown_ = false;  // the chosen language selected and checked
  core::CScopedWindow tooltip_;
};

}  // namespace logic
