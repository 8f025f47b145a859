// Rich text into a list control (a list view used as a one-column list,
// such as the skinned list box): one list line per rendered line.
#pragma once

#include <windows.h>

#include <string>

#include "core/log/launcher_log.h"

namespace skin {

// Inserts text as the line at position of list (LVM_INSERTITEMW, text only,
// sub-item 0). False when the list refused it (or list is no list view).
bool AddListLine(HWND list, int position, const std::wstring& text);

// Appends the lines of the UTF-8 rich text to list from line 0 upward (the
// caller clears the list first), wrapped at maxLineLength UTF-16 units.
// With log (which may be null) every line is also written to it, one log
// line each. Returns the number of lines made; a hostile text is cut at
// kRichMaxLines, which is logged when log is given.
int RenderRichText(HWND list, const std::string& utf8, int maxLineLength, core::CLogImplW* log);

}  // namespace skin
