// The dialog's pages as a player sees them, for the screenshots: the texts
// the launcher writes on every page (its own page texts, in the current
// language) and samples of what the run and the servers give at run time:
// the licence, a message, the suggested folder, progress, shortcut choices
// and additional applications.
#pragma once

#include <cstddef>

#include "logic/language_switch.h"
#include "logic/launch_context.h"
#include "logic/message_box.h"
#include "logic/page_texts.h"
#include "logic/pages.h"
#include "skin/form/skin_dialog.h"
#include "skin/localisation/languages.h"

namespace screenshot {

class CSamplePages {
 public:
  // context's configuration has its theme loaded; dialog is made from it
  // and languages has the language chosen. All must outlive the object.
  CSamplePages(logic::LaunchContext& context, skin::CDialog& dialog, skin::CLanguages& languages);
  CSamplePages(const CSamplePages&) = delete;
  CSamplePages& operator=(const CSamplePages&) = delete;

  // Writes the page texts and puts the samples on every page.
  void Fill();

  // The message boxes a player meets, by index: their names for the
  // pictures, and the box of an index shown (false past the last).
  static const char* BoxName(size_t index);
  bool ShowBox(size_t index);

 private:
  void FillLists();
  void FillProgress();
  void FillChoices();

  logic::LaunchContext& context_;
  skin::CDialog& dialog_;
  skin::CLanguages& languages_;
  logic::CPages pages_;
  logic::CPageTexts texts_;
  logic::CLanguageSwitch languageSwitch_;
  logic::CMessageBox box_;
};

}  // namespace screenshot
