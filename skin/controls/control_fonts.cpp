/*
 * Turns a theme element's font attributes into GDI fonts, one per face in the |-separated fontName
 * list. All of them share a weight, style and colour that are read once. Case modes map text by
 * English rules, and FindNested prefers the control's own nested element to its profile's.
 */
#include "skin/controls/control_fonts.h"

#include <string>
#include <vector>

#include "core/text.h"

namespace skin {
namespace {

// The English rules for case changes, so a Turkish user's "i" still becomes
// "I" in a button text.
const LCID kEnglishLocale = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
// PROOF_QUALITY: the theme's fonts are drawn exactly as designed.
const BYTE kFontQuality = PROOF_QUALITY;

// Splits at each '|' and keeps empty parts: "Arial|Tahoma" gives two entries, "a||b" three, and an
// empty text one empty entry, so the result is never empty.
std::vector<std::string> SplitList(const char* text) {
  std::vector<std::string> parts;
  std::string current;
  for (const char* c = text; *c; ++c) {
    if (*c == '|') {
      parts.push_back(current);
      current.clear();
    } else {
      current += *c;
    }
  }
  parts.push_back(current);
  return parts;
}

// The i-th entry of a list, or the first when it is shorter.
const std::string& Nth(const std::vector<std::string>& list, size_t i) {
  // front() is valid because SplitList never returns an empty list; faces "A|B" with sizes "12"
  // give height 12 to both.
  return i < list.size() ? list[i] : list.front();
}

LOGFONTW BaseDescription(const CThemeAttributes& attributes) {
  LOGFONTW description = {};
  int weight = 0;
  // fontBold is a weight number stored as is, such as 700; it starts at 0, the don't-care weight.
  attributes.Int("fontBold", &weight);
  description.lfWeight = weight;
  bool italic = false, underline = false;
  attributes.Bool("fontItalic", &italic);
  attributes.Bool("fontUnderline", &underline);
  description.lfItalic = italic ? 1 : 0;
  description.lfUnderline = underline ? 1 : 0;
  description.lfCharSet = ANSI_CHARSET;
  description.lfOutPrecision = OUT_DEFAULT_PRECIS;
  description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  description.lfQuality = kFontQuality;
  description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  return description;
}

}  // namespace

bool ReadStateFont(const CThemeAttributes& attributes, StateFont* font) {
  // Cleared first, so every early return leaves an empty set; the colour is read even when no font
  // follows.
  ClearFontSet(font->fonts);
  attributes.Colour("fontColor", &font->colour);
  const char* names = attributes.Find("fontName");
  const char* sizes = attributes.Find("fontSize");
  if (!names || !*names || !sizes || !*sizes) return true;
  const std::vector<std::string> faces = SplitList(names);
  const std::vector<std::string> heights = SplitList(sizes);
  LOGFONTW description = BaseDescription(attributes);
  for (size_t i = 0; i < faces.size(); ++i) {
    int height = 0;
    // A height that does not parse drops the fonts already made, so the set is all or nothing.
    if (!ParseThemeInt(Nth(heights, i).c_str(), &height)) {
      ClearFontSet(font->fonts);
      return false;
    }
    description.lfHeight = height;
    // 31 characters plus the terminator fill the 32-character lfFaceName.
    const std::wstring face = core::AnsiToWide(faces[i]).substr(0, kMaxFaceNameLength);
    face.copy(description.lfFaceName, face.size());
    // The description is reused across faces, so without this terminator a shorter name would keep
    // the tail of the one before it.
    description.lfFaceName[face.size()] = L'\0';
    core::CScopedFont made(::CreateFontIndirectW(&description));
    if (!made) {
      ClearFontSet(font->fonts);
      return false;
    }
    font->fonts.push_back(std::move(made));
  }
  return true;
}

bool ReadStateFont(const tinyxml2::XMLElement* element, StateFont* font) {
  return ReadStateFont(CThemeAttributes(element, nullptr), font);
}

CaseMode ReadCaseMode(const char* value) {
  if (!value) return CaseMode::kNone;
  if (std::string(value) == "upper") return CaseMode::kUpper;
  if (std::string(value) == "lower") return CaseMode::kLower;
  return CaseMode::kNone;
}

std::wstring ApplyCaseMode(const std::wstring& text, CaseMode mode) {
  if (mode == CaseMode::kNone || text.empty()) return text;
  const DWORD flags = mode == CaseMode::kUpper ? LCMAP_UPPERCASE : LCMAP_LOWERCASE;
  const int length = static_cast<int>(text.size());
  // The first call with no buffer asks for the mapped length; any failure returns the text
  // unchanged.
  const int needed = ::LCMapStringW(kEnglishLocale, flags, text.c_str(), length, nullptr, 0);
  if (needed <= 0) return text;
  std::wstring changed(static_cast<size_t>(needed), L'\0');
  if (::LCMapStringW(kEnglishLocale, flags, text.c_str(), length, &changed[0], needed) <= 0)
    return text;
  return changed;
}

void CopyStateFont(StateFont& target, const StateFont& source) {
  CopyFontSet(target.fonts, source.fonts);
  target.colour = source.colour;
}

const tinyxml2::XMLElement* FindNested(const CThemeAttributes& attributes, const char* name) {
  if (const auto* own = attributes.Element()->FirstChildElement(name)) return own;
  return attributes.Profile() ? attributes.Profile()->FirstChildElement(name) : nullptr;
}

}  // namespace skin
