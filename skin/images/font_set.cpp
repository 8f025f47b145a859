/*
 * Picks, selects, copies and clears the per-language fonts of a FontSet.
 */
#include "skin/images/font_set.h"

#include "skin/localisation/current_language.h"

namespace skin {

HFONT ChooseLanguageFont(const FontSet& fonts, int index) {
  if (fonts.empty()) return nullptr;
  if (index < 0) index = CurrentFontIndex();
  // Example: with three fonts and a current font number of 5, or a number that is still negative,
  // entry 0 is used.
  if (index < 0 || static_cast<size_t>(index) >= fonts.size()) index = 0;
  return fonts[index].Get();
}

std::unique_ptr<core::CScopedSelectObject> SelectLanguageFont(HDC dc, const FontSet& fonts,
                                                              int index) {
  HFONT font = ChooseLanguageFont(fonts, index);
  if (!dc || !font) return nullptr;
  auto selection = std::make_unique<core::CScopedSelectObject>(dc, font);
  if (!selection->IsValid()) return nullptr;
  return selection;
}

void CopyFontSet(FontSet& target, const FontSet& source) {
  ClearFontSet(target);
  for (const core::CScopedFont& font : source) {
    LOGFONTW description = {};
    const bool read = font && ::GetObjectW(font.Get(), sizeof(description), &description) ==
                                  static_cast<int>(sizeof(description));
    // Each copy is a new font, so both sets delete their own. An unreadable entry still takes its
    // place, so indexes stay aligned with the source.
    target.emplace_back(read ? ::CreateFontIndirectW(&description) : nullptr);
  }
}

// Swapping with an empty vector deletes every font and frees the vector's storage as well.
void ClearFontSet(FontSet& fonts) { FontSet().swap(fonts); }

}  // namespace skin
