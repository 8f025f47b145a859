/*
 * Drives an owner-drawn system combo box from theme data. LoadFromTheme fills the offsets,
 * colours, four state fonts and sprite lists, and the sprite list must hold one picture per Sprite
 * value. AddItem keeps each SkinComboItem in items_ and stores its raw pointer as the line's item
 * data, which Item and IconOf later match back against items_. OnMessage paints the closed box
 * through PaintClosed and PaintSelection, answers reflected measure requests from sprite heights,
 * and draws open-list lines with DrawListItem, which also frames the list. hover_ is set by mouse
 * tracking and read when painting.
 */
#include "skin/controls/skin_combobox.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "skin/controls/control_pictures.h"
#include "skin/controls/focus_mark.h"
#include "skin/images/draw_alpha.h"
#include "skin/images/font_set.h"
#include "skin/window/window_object.h"

namespace skin {
namespace {

// The index Win32 combo boxes use for the selection field rather than a list line, both in
// CB_SETITEMHEIGHT and in the itemID of measure and draw requests.
const int kEditItem = -1;

}  // namespace

bool CSkinComboBox::LoadFromTheme(const tinyxml2::XMLElement* element,
                                  const tinyxml2::XMLElement* profiles) {
  if (!element) return false;
  const CThemeAttributes attributes(element, profiles);
  ReadCommonAttributes(attributes);
  if (!IsUsableSize({rect.right - rect.left, rect.bottom - rect.top})) return false;
  attributes.Pair("textOffset", &textOffset_);
  attributes.Pair("iconOffsetItem", &iconOffsetItem_);
  attributes.Pair("iconOffsetMain", &iconOffsetMain_);
  attributes.Colour("borderColor", &border_);
  if (!LoadFonts(attributes)) return false;
  LoadControlTexture(attributes, "textureIconItem", itemIcons_);
  LoadControlTexture(attributes, "textureIconMain", mainIcons_);
  // The count check keeps every sprites_[Sprite] lookup in range: a texture with fewer than
  // kSpriteCount pictures fails the whole box.
  return LoadControlTexture(attributes, "texture", sprites_) && sprites_.size() >= kSpriteCount;
}

// A font element missing on the box and its profile leaves that state
// without a font; without a profile it fails the box.
bool CSkinComboBox::LoadFonts(const CThemeAttributes& attributes) {
  struct Named {
    const char* name;
    StateFont* font;
  };
  const Named fonts[] = {{"fontN", &fontN_}, {"fontH", &fontH_}, {"fontP", &fontP_}, {"fontD", &fontD_}};
  for (const Named& entry : fonts) {
    const tinyxml2::XMLElement* nested = FindNested(attributes, entry.name);
    if (!nested && !attributes.Profile()) return false;
    if (nested && !ReadStateFont(nested, entry.font)) return false;
  }
  return true;
}

int CSkinComboBox::AddItem(const std::wstring& text, std::unique_ptr<SkinComboItem> item) {
  if (!Window()) return -1;
  // CB_ADDSTRING returns a negative error code on failure; in that case the item is freed when the
  // unique_ptr goes out of scope.
  const LRESULT index = ::SendMessageW(Window(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (index < 0) return -1;
  ::SendMessageW(Window(), CB_SETITEMDATA, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(item.get()));
  items_.push_back(std::move(item));
  return static_cast<int>(index);
}

const SkinComboItem* CSkinComboBox::Item(int index) const {
  if (!Window() || index < 0) return nullptr;
  // The data is compared against the owned items instead of being cast back, so a line whose data
  // is not one of ours yields null.
  const LRESULT data = ::SendMessageW(Window(), CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  for (const auto& item : items_)
    if (reinterpret_cast<LRESULT>(item.get()) == data) return item.get();
  return nullptr;
}

void CSkinComboBox::ResetLook() {
  hover_ = false;
  if (!Window()) return;
  ::SendMessageW(Window(), CB_SHOWDROPDOWN, FALSE, 0);
  ::InvalidateRect(Window(), nullptr, FALSE);
}

bool CSkinComboBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (PaintMessage(Window(), message, result, [this](HDC dc) { PaintClosed(dc); })) return true;
  switch (message) {
    case WM_CREATE:
      *result = CallSystemProc(message, wParam, lParam);
      if (*result != -1) OnCreate();
      return true;
    case WM_MOUSEMOVE:
      if (!hover_) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, Window(), 0};
        // hover_ is only set when tracking succeeded, so a WM_MOUSELEAVE is sure to come and clear
        // it.
        hover_ = ::TrackMouseEvent(&track) != FALSE;
        ::InvalidateRect(Window(), nullptr, FALSE);
      }
      return false;
    case WM_MOUSELEAVE:
      hover_ = false;
      ::InvalidateRect(Window(), nullptr, FALSE);
      return false;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus mark runs along the whole closed box.
      ::InvalidateRect(Window(), nullptr, FALSE);
      return false;
    case window::kReflectBase + WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // The selection field is not drawn here; the whole box is invalidated so PaintClosed draws
      // it with the state sprite and focus mark.
      if (static_cast<int>(item->itemID) == kEditItem || (item->itemState & ODS_COMBOBOXEDIT))
        ::InvalidateRect(Window(), nullptr, FALSE);
      else
        DrawListItem(*item);
      *result = TRUE;
      return true;
    }
    case window::kReflectBase + WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // The selection field measures to the closed sprite, every list line to the list-item
      // sprite.
      const Sprite sprite = static_cast<int>(measure->itemID) == kEditItem ? kNormal : kListItem;
      measure->itemHeight = static_cast<UINT>(PictureSize(sprites_[sprite].Get()).cy);
      *result = TRUE;
      return true;
    }
    case window::kReflectBase + WM_COMMAND:
      // The resize happens when the list is about to open, so lines added since the last drop are
      // counted.
      if (HIWORD(wParam) == CBN_DROPDOWN) FitDroppedHeight();
      if (HIWORD(wParam) == CBN_DROPDOWN || HIWORD(wParam) == CBN_CLOSEUP)
        ::InvalidateRect(Window(), nullptr, FALSE);
      return false;
    default:
      return false;
  }
}

// The closed box and the list lines take their heights from their
// pictures, whether or not the measuring reached the box while it was made.
void CSkinComboBox::OnCreate() {
  ::SendMessageW(Window(), CB_SETITEMHEIGHT, static_cast<WPARAM>(kEditItem),
                 PictureSize(sprites_[kNormal].Get()).cy);
  ::SendMessageW(Window(), CB_SETITEMHEIGHT, 0, PictureSize(sprites_[kListItem].Get()).cy);
}

// A theme gives the closed box's size; the open list gets room for every
// line and its frame, so a short size never hides the choices.
void CSkinComboBox::FitDroppedHeight() {
  // For a combo box the window height sets how far the list opens. Example: closed 24, five lines
  // of 20 and the 2-pixel frame give 24 + 100 + 2 = 126, which wins over a theme height of 30.
  const int lines = static_cast<int>(::SendMessageW(Window(), CB_GETCOUNT, 0, 0));
  const int closed = PictureSize(sprites_[kNormal].Get()).cy;
  const int line = PictureSize(sprites_[kListItem].Get()).cy;
  const int kFrame = 2;
  const int height = std::max<int>(rect.bottom - rect.top, closed + lines * line + kFrame);
  ::SetWindowPos(Window(), nullptr, 0, 0, rect.right - rect.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSkinComboBox::PaintClosed(HDC dc) {
  PaintParentBackground(Window(), dc);
  const bool enabled = ::IsWindowEnabled(Window()) != FALSE;
  Sprite sprite = kNormal;
  // Priority is disabled, then dropped, then hover, then normal, so a disabled box never shows a
  // hover look.
  if (!enabled) sprite = kDisabled;
  else if (::SendMessageW(Window(), CB_GETDROPPEDSTATE, 0, 0)) sprite = kDropped;
  else if (hover_) sprite = kHover;
  DrawPicture(dc, sprites_[sprite].Get(), 0, 0);
  const SIZE box = PictureSize(sprites_[sprite].Get());
  PaintSelection(dc, box, enabled);
  if (WantsFocusMark(Window())) DrawFocusMark(dc, {0, 0, box.cx, box.cy}, kFocusMarkInset);
}

// The selected line's icon and text on the closed box.
void CSkinComboBox::PaintSelection(HDC dc, const SIZE& box, bool enabled) {
  const int selected = static_cast<int>(::SendMessageW(Window(), CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL returns a negative value when nothing is selected; the closed box then shows only
  // its sprite.
  if (selected < 0) return;
  const ULONG_PTR data =
      static_cast<ULONG_PTR>(::SendMessageW(Window(), CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  const int icon = IconOf(selected, data);
  if (icon >= 0 && icon < static_cast<int>(itemIcons_.size()))
    DrawPicture(dc, itemIcons_[icon].Get(), iconOffsetMain_.x, iconOffsetMain_.y);
  const RECT area = {textOffset_.x, textOffset_.y, box.cx, box.cy};
  // The closed box uses fontP_ when enabled and fontN_ when disabled.
  DrawLine(dc, LineText(selected), area, enabled ? fontP_ : fontN_);
}

void CSkinComboBox::DrawListItem(const DRAWITEMSTRUCT& item) {
  const bool hot = (item.itemState & ODS_SELECTED) != 0;
  const RECT& row = item.rcItem;
  // The hot sprite marks the line under the keyboard or mouse selection.
  DrawAlpha(item.hDC, sprites_[hot ? kHotItem : kListItem].Get(), row, alpha);
  const int index = static_cast<int>(item.itemID);
  const int icon = IconOf(index, item.itemData);
  if (icon >= 0 && icon < static_cast<int>(itemIcons_.size()))
    DrawPicture(item.hDC, itemIcons_[icon].Get(), row.left + iconOffsetItem_.x,
                row.top + iconOffsetItem_.y);
  const RECT area = {row.left + textOffset_.x, row.top + textOffset_.y, row.right, row.bottom};
  DrawLine(item.hDC, LineText(index), area, hot ? fontH_ : fontD_);
  // Each line draw repaints the frame, because drawing lines can paint over the list's window
  // edges.
  FrameList();
}

// One pixel in the border colour around the open list.
void CSkinComboBox::FrameList() const {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof(info);
  // Without combo info or a list window there is nothing to frame.
  if (!::GetComboBoxInfo(Window(), &info) || !info.hwndList) return;
  RECT outer;
  ::GetWindowRect(info.hwndList, &outer);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  core::CScopedWindowDC dc(info.hwndList, ::GetWindowDC(info.hwndList));
  core::CScopedBrush brush(::CreateSolidBrush(border_));
  if (!dc.IsValid() || !brush) return;
  // Window coordinates: the top, bottom, left and right one-pixel strips of the list's outer
  // rectangle.
  const RECT edges[] = {{0, 0, width, 1}, {0, height - 1, width, height},
                        {0, 0, 1, height}, {width - 1, 0, width, height}};
  for (const RECT& edge : edges) ::FillRect(dc.Get(), &edge, brush.Get());
}

// An item of the box names its icon; any other line uses its own index.
int CSkinComboBox::IconOf(int index, ULONG_PTR data) const {
  for (const auto& item : items_)
    if (reinterpret_cast<ULONG_PTR>(item.get()) == data) return item->icon >= 0 ? item->icon : index;
  return index;
}

std::wstring CSkinComboBox::LineText(int index) const {
  const LRESULT length = ::SendMessageW(Window(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // A negative length (CB_ERR for a bad index) or zero gives an empty string.
  if (length <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  ::SendMessageW(Window(), CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}

void CSkinComboBox::DrawLine(HDC dc, const std::wstring& text, RECT area,
                             const StateFont& font) const {
  // The returned selection object is kept until the function returns, so the language font stays
  // selected while the text is drawn.
  auto selection = SelectLanguageFont(dc, font.fonts);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, font.colour);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_SINGLELINE | DT_VCENTER);
}

}  // namespace skin
