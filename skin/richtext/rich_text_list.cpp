/*
 * Feeds each line from RenderRichTextLines into a list view at positions counted up from 0, so the
 * lines keep their order, and copies them into the log.
 */
#include "skin/richtext/rich_text_list.h"

#include <commctrl.h>

#include "skin/richtext/rich_text_renderer.h"

namespace skin {

bool AddListLine(HWND list, int position, const std::wstring& text) {
  // The copy gives pszText a writable buffer, since LVITEMW declares that field non-const.
  std::wstring line = text;
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.iItem = position;
  item.iSubItem = 0;
  item.pszText = &line[0];
  return ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) != -1;
}

int RenderRichText(HWND list, const std::string& utf8, int maxLineLength, core::CLogImplW* log) {
  int next = 0;
  const bool whole = RenderRichTextLines(utf8, maxLineLength, [&](const std::wstring& line) {
    AddListLine(list, next++, line);
    if (log) log->WriteLine(line);
  });
  if (!whole && log) log->WriteLine(L"Rich text cut after " + std::to_wstring(next) + L" lines");
  return next;
}

}  // namespace skin
