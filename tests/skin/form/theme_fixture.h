// Small themes written by the skin form tests: pictures with rounded
// corners put into the process's embedded-archive store under a test theme
// folder, theme texts parsed, and dialogs made from them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "skin/form/skin_dialog.h"
#include "skin/localisation/launcher_lang_table.h"
#include "core/archive/archive_helper_rar.h"
#include "support/input.h"

namespace test {

// The theme folder of the test themes in the archive store.
const char kTestThemePrefix[] = "skins\\test\\";
// The colour of the test backgrounds (0xRRGGBB) where they are opaque.
const uint32_t kBackgroundColour = 0x2080C0;

// An 8-bit RGBA PNG of width x height in colour, with corners of radius
// cut away (alpha 0 outside the rounded rectangle, 255 inside).
std::string RoundedPng(int width, int height, int radius, uint32_t rgb = kBackgroundColour);

// Puts a theme file under the test theme folder and makes that folder the
// archive prefix; the store keeps it for the process.
void PutThemeFile(const std::string& name, const std::string& bytes);

// A parsed theme and a dialog made from it, destroyed with the fixture.
class ThemeDialog {
 public:
  // Parses text; false when it is not XML.
  bool Parse(const std::string& text);
  // Makes the dialog from the parsed theme; false when it failed.
  bool Create();
  skin::CDialog& Dialog() { return dialog_; }
  const tinyxml2::XMLElement* Root() const { return document_.RootElement(); }

 private:
  tinyxml2::XMLDocument document_;
  skin::CDialog dialog_;
};

// The test theme made of a region element, optional common children and
// steps; each step is given as its attributes and children.
std::string ThemeText(const std::string& region, const std::string& forms,
                      const std::string& commonExtra = "");

// A string table with text at index and numbered texts elsewhere, made
// current for GetString until the guard ends. With a translation, that
// table is English and a second one ("de", with translation at index) is
// current.
class StringTableGuard {
 public:
  StringTableGuard(int index, const std::string& text);
  StringTableGuard(int index, const std::string& text, const std::string& translation);
  ~StringTableGuard();

 private:
  skin::CLauncherLangTable table_;
};

}  // namespace test
