// The font elements of the theme (fontN, fontH, fontP, fontD, or a
// control's own font attributes): one font per language font number, the
// text colour and the upper/lower case mode of a control's text.
#pragma once

#include <windows.h>

#include <string>

#include <tinyxml2.h>

#include "skin/form/theme_values.h"
#include "skin/images/font_set.h"

namespace skin {

enum class CaseMode { kNone = 0, kUpper = 1, kLower = 2 };

// The fonts of one element and the colour they draw in.
struct StateFont {
  FontSet fonts;
  COLORREF colour = RGB(0, 0, 0);
};

// The longest face name used; longer names are cut.
const size_t kMaxFaceNameLength = 31;

// Reads fontName, fontSize, fontBold, fontItalic, fontUnderline and
// fontColor through attributes. No face name or no height gives an empty
// set (and true); false when a font cannot be created, the set then empty.
bool ReadStateFont(const CThemeAttributes& attributes, StateFont* font);

// The same from a nested font element alone (no profile of its own).
bool ReadStateFont(const tinyxml2::XMLElement* element, StateFont* font);

// fontUpCase: "upper" or "lower"; anything else leaves the text as it is.
CaseMode ReadCaseMode(const char* value);

// text in upper or lower case by the English rules, whatever the user's
// locale; unchanged for CaseMode::kNone.
std::wstring ApplyCaseMode(const std::wstring& text, CaseMode mode);

// An independent copy of source (fonts made again from their LOGFONTW).
void CopyStateFont(StateFont& target, const StateFont& source);

// The nested element name of element, else of the profile; null when
// neither has one.
const tinyxml2::XMLElement* FindNested(const CThemeAttributes& attributes, const char* name);

}  // namespace skin
