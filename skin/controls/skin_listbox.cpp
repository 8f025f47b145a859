/*
 * Turns a list view into a skinned single-column list that draws its own lines, scrolls by whole
 * lines and drives an optional sibling scroll bar. top_ is the first line shown; SetTopIndex
 * clamps it to 0..LastTop and mirrors it on the scroll bar, and UpdateScrollRange resets it after
 * any insert or delete. Line height comes from the font size or the selected-line picture,
 * whichever is taller, and LinesPerPage and LastTop derive from it. Paint draws only the lines
 * from top_ for one page, while OnClick and OnKey change selection and scroll position.
 */
#include "skin/controls/skin_listbox.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "skin/controls/control_pictures.h"
#include "skin/controls/focus_mark.h"
#include "skin/images/font_set.h"
#include "skin/window/window_object.h"

namespace skin {
namespace {

const DWORD kListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED |
                         LVS_NOSCROLL | LVS_NOCOLUMNHEADER;
const DWORD kScrollBarStyle = 0x50020001;
const int kScrollBarId = -1;
const int kFirstTextBuffer = 256;
// Half opacity for the selected-line picture.
const uint8_t kSelectedPictureAlpha = 128;
// Line height without a picture: 5 - fontSize for a character height.
const int kLineSpacing = 5;

int FirstFontSize(const char* sizes) {
  int size = 0;
  if (!sizes) return 0;
  std::string first(sizes);
  // Only the first of '|'-separated sizes counts: "12|14" gives 12; a string without '|' is kept
  // whole because find returns npos.
  first = first.substr(0, first.find('|'));
  ParseThemeInt(first.c_str(), &size);
  return size;
}

}  // namespace

CSkinListBox::~CSkinListBox() = default;

bool CSkinListBox::LoadFromTheme(const tinyxml2::XMLElement* element,
                                 const tinyxml2::XMLElement* profiles) {
  if (!element) return false;
  const CThemeAttributes attributes(element, profiles);
  ReadCommonAttributes(attributes);
  if (!IsUsableSize({rect.right - rect.left, rect.bottom - rect.top})) return false;
  LoadControlPicture(attributes, "imgItemH", selectedPicture_);
  if (!ReadStateFont(attributes, &font_)) return false;
  fontSize_ = FirstFontSize(attributes.Find("fontSize"));
  attributes.Colour("fontColorH", &selectedColour_);
  const char* align = attributes.Find("align");
  if (align && std::string(align) == "center") align_ = DT_CENTER;
  if (align && std::string(align) == "right") align_ = DT_RIGHT;
  attributes.Int("maxCharsInLine", &maxChars_);
  if (const tinyxml2::XMLElement* scroll = FindNested(attributes, "scroll")) {
    scrollBar_ = std::make_unique<CSkinScrollBar>();
    // A scroll element that fails to load leaves the list without a scroll bar rather than failing
    // the list.
    if (!scrollBar_->LoadFromTheme(scroll, profiles)) scrollBar_.reset();
  }
  return true;
}

bool CSkinListBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (PaintMessage(Window(), message, result, [this](HDC dc) { Paint(dc); })) return true;
  switch (message) {
    case WM_CREATE:
      *result = CallSystemProc(message, wParam, lParam);
      // Runs after the system procedure so the window exists; -1 means creation failed.
      if (*result != -1) OnCreate();
      return true;
    case LVM_INSERTITEMW:
    case LVM_INSERTITEMA:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
      *result = CallSystemProc(message, wParam, lParam);
      // Lines added or removed change LastTop, so the range is rebuilt and the view returns to the
      // first line.
      UpdateScrollRange();
      return true;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      *result = 0;
      return true;
    case WM_MOUSEWHEEL:
      // One notch (delta 120) moves kWheelLines lines up when rolled away from the user; the
      // integer division ignores deltas smaller than one notch.
      SetTopIndex(top_ - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelLines);
      *result = 0;
      return true;
    case WM_KEYDOWN:
      *result = CallSystemProc(message, wParam, lParam);
      OnKey(wParam);
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The system procedure is not called; OnClick does selection and focus itself in the list's
      // own line geometry.
      OnClick(point);
      *result = 0;
      return true;
    case WM_SHOWWINDOW:
      ShowScrollBar(wParam != FALSE);
      return false;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus mark runs along the whole list.
      ::InvalidateRect(Window(), nullptr, FALSE);
      return false;
    case window::kReflectBase + WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(LineHeight());
      *result = TRUE;
      return true;
    default:
      return false;
  }
}

// The list view becomes a one-column report without header, border or
// scrolling of its own; the skinned scroll bar is a sibling on the dialog.
void CSkinListBox::OnCreate() {
  const LONG style = ::GetWindowLongW(Window(), GWL_STYLE);
  ::SetWindowLongW(Window(), GWL_STYLE, static_cast<LONG>((style | kListStyle) & ~WS_BORDER));
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<wchar_t*>(L"");
  // The single column spans the list's width from the theme rectangle.
  column.cx = rect.right - rect.left;
  ::SendMessageW(Window(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  ::SendMessageW(Window(), LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
  CreateScrollBar();
  UpdateScrollRange();
}

void CSkinListBox::CreateScrollBar() {
  if (!scrollBar_) return;
  RECT barRect;
  scrollBar_->GetRect(&barRect);
  const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(Window(), GWLP_HINSTANCE));
  if (!scrollBar_->CreateChild(L"SCROLLBAR", kScrollBarStyle, barRect, ::GetParent(Window()),
                               kScrollBarId, instance)) {
    // Without a window the scroll bar is dropped, so later code never talks to a scroll bar
    // without one.
    scrollBar_.reset();
    return;
  }
  scrollBar_->SetOwner(Window());
}

int CSkinListBox::LineHeight() const {
  const int text = fontSize_ <= 0 ? kLineSpacing - fontSize_ : fontSize_;
  const int picture = selectedPicture_ ? PictureSize(selectedPicture_.Get()).cy : 0;
  return std::max(1, std::max(text, picture));
}

int CSkinListBox::LinesPerPage() const {
  RECT client = {0, 0, 0, 0};
  if (Window()) ::GetClientRect(Window(), &client);
  else client = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
  // Example: 100 pixels of client height at 17 per line give 5 lines; at least 1 so division by
  // the result and page scrolling always move.
  return std::max(1, static_cast<int>(client.bottom) / LineHeight());
}

int CSkinListBox::LineCount() const {
  return Window() ? static_cast<int>(::SendMessageW(Window(), LVM_GETITEMCOUNT, 0, 0)) : 0;
}

bool CSkinListBox::TakesFocus() const {
  // A list that fits on one page has nothing to scroll, so it does not take focus.
  return Window() && ::IsWindowEnabled(Window()) && LastTop() > 0;
}

// Example: 12 lines with 5 per page give 7, the highest top_ that still fills the page.
int CSkinListBox::LastTop() const { return std::max(0, LineCount() - LinesPerPage()); }

// After lines come or go: the scroll bar only when they need more than a
// page, and the list back at its first line.
void CSkinListBox::UpdateScrollRange() {
  top_ = 0;
  if (scrollBar_) {
    scrollBar_->SetRange(0, LastTop());
    scrollBar_->SetPosition(0);
    ShowScrollBar(Window() && ::IsWindowVisible(Window()));
  }
  if (Window()) ::InvalidateRect(Window(), nullptr, FALSE);
}

void CSkinListBox::ShowScrollBar(bool listShown) const {
  if (!scrollBar_ || !scrollBar_->Window()) return;
  ::ShowWindow(scrollBar_->Window(), listShown && LastTop() > 0 ? SW_SHOWNA : SW_HIDE);
}

void CSkinListBox::SetTopIndex(int top) {
  // Clamped to 0..LastTop, so scrolling past either end stops at it.
  top_ = std::max(0, std::min(LastTop(), top));
  if (scrollBar_) scrollBar_->SetPosition(top_);
  if (Window()) ::InvalidateRect(Window(), nullptr, FALSE);
}

void CSkinListBox::OnVScroll(int code, int position) {
  const int page = LinesPerPage();
  switch (code) {
    case SB_LINEUP: SetTopIndex(top_ - 1); break;
    case SB_LINEDOWN: SetTopIndex(top_ + 1); break;
    case SB_PAGEUP: SetTopIndex(top_ - page); break;
    case SB_PAGEDOWN: SetTopIndex(top_ + page); break;
    case SB_THUMBPOSITION: SetTopIndex(position); break;
    case SB_THUMBTRACK:
      // The thumb is where the user holds it.
      top_ = std::max(0, std::min(LastTop(), position));
      ::InvalidateRect(Window(), nullptr, FALSE);
      break;
    case SB_TOP: SetTopIndex(0); break;
    case SB_BOTTOM: SetTopIndex(LastTop()); break;
    default: break;
  }
}

void CSkinListBox::OnKey(WPARAM key) {
  const int page = LinesPerPage();
  switch (key) {
    case VK_PRIOR: SetTopIndex(top_ - page); break;
    case VK_NEXT: SetTopIndex(top_ + page); break;
    case VK_END: SetTopIndex(LastTop()); break;
    case VK_HOME: SetTopIndex(0); break;
    case VK_UP: SetTopIndex(top_ - 1); break;
    case VK_DOWN: SetTopIndex(top_ + 1); break;
    default: break;
  }
}

void CSkinListBox::OnClick(POINT point) {
  ::SetFocus(Window());
  // Example: top_ 3, y 40 and lines of 17 give 3 + 2 = 5. Clicks below the last line or above the
  // client area are ignored.
  const int line = top_ + static_cast<int>(point.y) / LineHeight();
  if (point.y < 0 || line >= LineCount()) return;
  LVITEMW state = {};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(Window(), LVM_SETITEMSTATE, static_cast<WPARAM>(line),
                 reinterpret_cast<LPARAM>(&state));
  ::SendMessageW(Window(), LVM_SETSELECTIONMARK, 0, line);
  // A partly shown bottom row scrolls just enough to show it fully as the last line on the page.
  if (line < top_) SetTopIndex(line);
  else if (line >= top_ + LinesPerPage()) SetTopIndex(line - LinesPerPage() + 1);
  ::InvalidateRect(Window(), nullptr, FALSE);
}

std::wstring CSkinListBox::LineText(int line) const {
  for (int size = kFirstTextBuffer;; size *= 2) {
    std::vector<wchar_t> buffer(static_cast<size_t>(size), L'\0');
    LVITEMW item = {};
    item.iSubItem = 0;
    item.pszText = buffer.data();
    item.cchTextMax = size;
    const LRESULT length = ::SendMessageW(Window(), LVM_GETITEMTEXTW, static_cast<WPARAM>(line),
                                          reinterpret_cast<LPARAM>(&item));
    // A result that nearly fills the buffer may be cut short, so the buffer doubles (256, 512,
    // ...) until the text fits with room to spare.
    if (length < size - 1) return std::wstring(buffer.data(), static_cast<size_t>(length));
  }
}

void CSkinListBox::Paint(HDC dc) const {
  PaintParentBackground(Window(), dc);
  RECT client, clip;
  ::GetClientRect(Window(), &client);
  // Without a clip box the whole client area is painted.
  if (::GetClipBox(dc, &clip) == ERROR) clip = client;
  auto font = SelectLanguageFont(dc, font_.fonts);
  ::SetBkMode(dc, TRANSPARENT);
  const int height = LineHeight();
  const int last = std::min(LineCount(), top_ + LinesPerPage());
  for (int line = top_; line < last; ++line) {
    RECT row = {0, (line - top_) * height, client.right, (line - top_ + 1) * height};
    RECT visible;
    // Rows outside the area being repainted are skipped.
    if (!::IntersectRect(&visible, &row, &clip)) continue;
    const bool selected =
        ::SendMessageW(Window(), LVM_GETITEMSTATE, static_cast<WPARAM>(line), LVIS_SELECTED) != 0;
    if (selected && selectedPicture_)
      DrawPicture(dc, selectedPicture_.Get(), row.left, row.top, kSelectedPictureAlpha);
    ::SetTextColor(dc, selected && selectedPicture_ ? selectedColour_ : font_.colour);
    const std::wstring text = LineText(line);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &row,
                DT_SINGLELINE | DT_VCENTER | align_);
  }
  // The focus mark is drawn after the lines so it stays on top.
  if (WantsFocusMark(Window())) DrawFocusMark(dc, client, 0);
}

}  // namespace skin
