// A dialog of a shipped theme for the page-text tests, made hidden on the
// test's thread, with the shipped languages (English chosen) and the
// launcher's page texts and language switch over it.
#pragma once

#include <windows.h>

#include <string>

#include <tinyxml2.h>

#include "logic/language_switch.h"
#include "logic/launch_context.h"
#include "logic/page_texts.h"
#include "logic/pages.h"
#include "skin/form/shipped_theme.h"
#include "skin/form/skin_dialog.h"
#include "skin/localisation/languages.h"

namespace test {

class TextsPage {
 public:
  // The theme as shipped, or without the control whose "func" is dropped
  // (null: none); singlePage and mode as the launcher would read them.
  TextsPage(const char* theme, bool singlePage, int mode, const char* dropped = nullptr);

  bool Ready() const { return ready_; }
  // The window text of control id; empty when it is missing.
  std::wstring Text(int id) const;
  HWND Control(int id) const { return ::GetDlgItem(dialog.Window(), id); }
  // Reads another language list (and its tables from archive) in place
  // of the shipped one, English chosen.
  bool UseLanguages(const char* list, const core::CArchiveHelperRar& archive);

  test::ShippedTheme shipped;
  tinyxml2::XMLDocument theme;
  logic::LaunchContext context;
  tinyxml2::XMLDocument languageList;
  skin::CLanguages languages;
  skin::CDialog dialog;
  logic::CPages pages{context, dialog};
  logic::CPageTexts texts{context, dialog, languages};
  logic::CLanguageSwitch languageSwitch{context, dialog, languages, texts};

 private:
  bool ready_ = false;
};

// The record position of the shipped German language.
const int kGerman = 2;

}  // namespace test
