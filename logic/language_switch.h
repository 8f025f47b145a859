// The dialog's side of a change of language: the combo box and the
// language buttons that choose it, and what the change does to the
// dialog's texts, pictures and step number. The downloader's language and
// the licence in it go to the network when it is wired in.
#pragma once

#include <windows.h>

#include <string>

#include "logic/launch_context.h"
#include "logic/page_texts.h"
#include "skin/form/skin_dialog.h"
#include "skin/localisation/languages.h"

namespace logic {

// The network's part of a language change.
class ILanguageNetwork {
 public:
  virtual ~ILanguageNetwork() = default;
  // The language the downloader asks the servers for.
  virtual void SetDownloaderLanguage(const std::string& code) = 0;
  // Asks for the licence text again, in the current language.
  virtual void DownloadLicense() = 0;
};

class CLanguageSwitch : public skin::ILanguageView {
 public:
  CLanguageSwitch(LaunchContext& context, skin::CDialog& dialog, skin::CLanguages& languages,
                  CPageTexts& texts)
      : context_(context), dialog_(dialog), languages_(languages), texts_(texts) {}
  CLanguageSwitch(const CLanguageSwitch&) = delete;
  CLanguageSwitch& operator=(const CLanguageSwitch&) = delete;

  // Null until the network is wired in: the network's part is then logged.
  void SetNetwork(ILanguageNetwork* network) { network_ = network; }

  // A selection in a combo box (WM_COMMAND's wParam): the language combo
  // box switches to the selected language; other boxes are only logged.
  void OnCBNSelChange(WPARAM command);
  // A click on language button id: switches to its language unless it is
  // the checked one already.
  void OnLanguageButton(int id);

  // skin::ILanguageView
  void SelectComboItem(int controlId, int item) override;
  void SetControlChecked(int controlId, bool checked) override;
  void SetDownloaderLanguage(const std::string& code) override;
  void RefreshTexts() override { texts_.InitPageTexts(); }
  int StepNumber() const override;
  int StepCount() const override { return static_cast<int>(dialog_.FormCount()); }
  void ReloadStepImages(int stepIndex) override;
  bool IsSinglePageMode() const override { return context_.SinglePage(); }
  void DownloadLicense() override;
  void InvalidateDialog() override;
  void UpdateStepNumber() override { dialog_.RefreshStepNumber(); }

 private:
  HWND ControlWindow(int id) const;

  LaunchContext& context_;
  skin::CDialog& dialog_;
  skin::CLanguages& languages_;
  CPageTexts& texts_;
  ILanguageNetwork* network_ = nullptr;
};

}  // namespace logic
