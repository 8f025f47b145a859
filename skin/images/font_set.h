// Font sets: one font per face name of a control's "|"-separated font list,
// the entry of the current language chosen at drawing time.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "core/handle.h"

namespace skin {

// The fonts of one font element, in list order; an entry may be empty.
using FontSet = std::vector<core::CScopedFont>;

// Use the current language's font number.
const int kCurrentLanguageFont = -1;

// The font of fonts for index: a negative index means the current
// language's font number, an index at or past the end means entry 0. Null
// for an empty set or an empty entry. The set keeps the font.
HFONT ChooseLanguageFont(const FontSet& fonts, int index = kCurrentLanguageFont);

// Selects ChooseLanguageFont(fonts, index) into dc until the returned
// selection ends, which selects the previous font again. Null, and nothing
// selected, for an empty set or entry or a failed selection. The font must
// outlive the selection.
std::unique_ptr<core::CScopedSelectObject> SelectLanguageFont(HDC dc, const FontSet& fonts,
                                                              int index = kCurrentLanguageFont);

// Makes target an independent copy of source: a new font from each
// source entry's LOGFONTW; an entry that cannot be read or made stays
// empty. target's earlier fonts are deleted first.
void CopyFontSet(FontSet& target, const FontSet& source);

// Deletes every font and empties the set.
void ClearFontSet(FontSet& fonts);

}  // namespace skin
