// The button family: drawing the state pictures and texts.
#include <algorithm>

#include "skin/controls/control_pictures.h"
#include "skin/controls/focus_mark.h"
#include "skin/controls/skin_button.h"
#include "skin/images/draw_alpha.h"

namespace skin {
namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const UINT kCentredLine = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
const UINT kLeftLine = DT_SINGLELINE | DT_VCENTER;
// Between a check box's box and its text.
const int kCheckTextGap = 3;

bool HasArea(const RECT& rect) { return rect.right > rect.left && rect.bottom > rect.top; }

void DrawLine(HDC dc, const std::wstring& text, RECT room, UINT format) {
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &room, format);
}

// The row of box sprites (unchecked, checked) for a check box's state
// index: normal 0, pressed 2, hover 4, disabled 6.
int CheckBoxPair(int state) {
  if (state == kStateNormal * kFrameParts) return 0;
  if (state == kStatePressed * kFrameParts) return 2;
  if (state == kStateHover * kFrameParts) return 4;
  return 6;
}

// The state font of a check box's text: the pair's state, whose normal
// look takes the pressed font when checked and the disabled one when not.
int CheckTextState(int pairState, bool checked) {
  if (pairState != kStateNormal) return pairState;
  return checked ? kStatePressed : kStateDisabled;
}

}  // namespace

void CSkinButtonTextCommon::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (StateChangeWhilePressed()) return;
  PaintParentBackground(Window(), item.hDC);
  int state = kStateNormal;
  if (!enabled_) state = kStateDisabled;
  else if (item.itemState & ODS_SELECTED) state = kStatePressed;
  else if (hover_) state = kStateHover;
  if (sprites_.empty()) {
    DrawWithoutSprites(item);
    DrawText(state, item.hDC, item.rcItem);
  } else {
    DrawBackground(SpriteIndex(state), item.hDC, item.rcItem, false);
  }
  if (enabled_ && WantsFocusMark(Window())) DrawFocusMark(item.hDC, FocusMarkRect(item.rcItem), 0);
}

// Inside the pictures; a text button (a link) has its outline around the
// text itself.
RECT CSkinButtonTextCommon::FocusMarkRect(const RECT& rect) const {
  RECT mark = rect;
  if (!noRegion_) ::InflateRect(&mark, -kFocusMarkInset, -kFocusMarkInset);
  return mark;
}

// While the button is held the pushed look follows the pointer; a change
// repaints on its own, so this drawing stops.
bool CSkinButtonTextCommon::StateChangeWhilePressed() {
  if (!pressed_ || !HasCapture()) return false;
  const bool over = CursorOverButton();
  const bool pushed = (::SendMessageW(Window(), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
  if (over == pushed) return false;
  ::SendMessageW(Window(), BM_SETSTATE, over ? TRUE : FALSE, 0);
  return true;
}

// A text button has no pictures and draws none.
void CSkinButtonTextCommon::DrawWithoutSprites(const DRAWITEMSTRUCT& item) {
  if (noRegion_) return;
  HBITMAP picture = imgN_.Get();
  if (item.itemState & ODS_SELECTED) picture = imgP_.Get();
  else if (hover_ && imgH_) picture = imgH_.Get();
  if (picture) DrawAlpha(item.hDC, picture, item.rcItem, alpha);
  else FillColour(item.hDC, item.rcItem, kWhite);
}

// Four sprites: one stretched picture per state. Thirty-six: a frame of
// nine per state whose corners keep their size and whose edges and centre
// stretch.
void CSkinButtonTextCommon::DrawBackground(int state, HDC dc, const RECT& rect, bool noText) {
  const int count = static_cast<int>(sprites_.size());
  const bool frame = count == kFrameParts * kStateCount;
  if (frame && state >= 0 && state + kFrameParts <= count) {
    const SIZE first = PictureSize(sprites_[state].Get());
    const SIZE last = PictureSize(sprites_[state + kFrameParts - 1].Get());
    const int xs[4] = {rect.left, rect.left + first.cx, rect.right - last.cx, rect.right};
    const int ys[4] = {rect.top, rect.top + first.cy, rect.bottom - last.cy, rect.bottom};
    for (int part = 0; part < kFrameParts; ++part) {
      const int column = part % 3, row = part / 3;
      const RECT cell = {xs[column], ys[row], xs[column + 1], ys[row + 1]};
      if (HasArea(cell)) DrawAlpha(dc, sprites_[state + part].Get(), cell, alpha);
    }
  } else if (state >= 0 && state < count) {
    DrawAlpha(dc, sprites_[state].Get(), rect, alpha);
  }
  if (!noText) DrawText(frame ? state / kFrameParts : state, dc, rect);
}

void CSkinButtonTextCommon::DrawText(int, HDC, const RECT&) {}

bool CSkinButtonTextCommon::TextRoom(const RECT&, RECT*, UINT*) const { return false; }

std::vector<int> CSkinButtonTextCommon::TextStates() const {
  return {kStateNormal, kStateHover, kStatePressed, kStateDisabled};
}

std::vector<TextFrame> CSkinButtonTextCommon::TextFrames() const {
  std::vector<TextFrame> frames;
  RECT client;
  TextFrame frame;
  if (ignoreText_ || text_.empty() || !Window() || !::GetClientRect(Window(), &client) ||
      !TextRoom(client, &frame.room, &frame.format))
    return frames;
  frame.text = text_;
  for (int state : TextStates()) {
    frame.font = ChooseLanguageFont(fonts_[state].fonts);
    frames.push_back(frame);
  }
  return frames;
}

std::unique_ptr<core::CScopedSelectObject> CSkinButtonTextCommon::SelectStateFont(
    HDC dc, int state) const {
  if (state < kStateNormal || state > kStateDisabled) return SelectLanguageFont(dc, fonts_[kStateNormal].fonts);
  ::SetTextColor(dc, fonts_[state].colour);
  return SelectLanguageFont(dc, fonts_[state].fonts);
}

void CSkinButtonText::DrawText(int state, HDC dc, const RECT& rect) {
  RECT room;
  UINT format = 0;
  if (ignoreText_ || !TextRoom(rect, &room, &format)) return;
  auto font = SelectStateFont(dc, state);
  DrawLine(dc, text_, room, format);
}

bool CSkinButtonText::TextRoom(const RECT& rect, RECT* room, UINT* format) const {
  *room = rect;
  ::OffsetRect(room, offset_.x, offset_.y);
  *format = kCentredLine;
  return true;
}

void CSkinButton::DrawText(int state, HDC dc, const RECT& rect) {
  if (ignoreText_ || foreground_.empty()) return;
  HBITMAP sprite = foreground_[state >= 0 && state < static_cast<int>(foreground_.size()) ? state : 0].Get();
  const SIZE size = PictureSize(sprite);
  DrawPicture(dc, sprite, (rect.left + rect.right - size.cx) / 2,
              (rect.top + rect.bottom - size.cy) / 2, alpha);
}

void CSkinButtonCheck::DrawBackground(int state, HDC dc, const RECT& rect, bool noText) {
  const int kCheckedSprite = 2;
  const bool four = sprites_.size() == 4;
  CSkinButtonTextCommon::DrawBackground(four && checked_ ? kCheckedSprite : state, dc, rect, noText);
}

// The state index of a check box (0, 9, 18, 27 for normal, hover, pressed,
// disabled) picks a pair of box sprites (unchecked, checked); the text
// takes the state font of half the pair's number.
void CSkinCheckBox::DrawBackground(int state, HDC dc, const RECT& rect, bool noText) {
  const int pair = CheckBoxPair(state);
  const size_t index = static_cast<size_t>(pair + (checked_ ? 1 : 0));
  if (index < sprites_.size()) {
    HBITMAP box = sprites_[index].Get();
    const SIZE size = PictureSize(box);
    DrawPicture(dc, box, rect.left, rect.top + (rect.bottom - rect.top - size.cy) / 2, alpha);
  }
  if (!noText) DrawText(pair / 2, dc, rect);
}

RECT CSkinCheckBox::FocusMarkRect(const RECT& rect) const {
  RECT mark = rect;
  mark.left += textureSize_.cx + kCheckTextGap / 2;
  return mark;
}

// Unchecked text shows in the disabled colour, checked text in the pressed
// one, while the mouse is elsewhere.
void CSkinCheckBox::DrawText(int state, HDC dc, const RECT& rect) {
  RECT room;
  UINT format = 0;
  if (ignoreText_ || !TextRoom(rect, &room, &format)) return;
  auto font = SelectStateFont(dc, CheckTextState(state, checked_));
  DrawLine(dc, text_, room, format);
}

bool CSkinCheckBox::TextRoom(const RECT& rect, RECT* room, UINT* format) const {
  *room = rect;
  room->left += textureSize_.cx + kCheckTextGap;
  ::OffsetRect(room, offset_.x, offset_.y);
  *format = kLeftLine;
  return true;
}

std::vector<int> CSkinCheckBox::TextStates() const {
  std::vector<int> states;
  for (int look : {kStateNormal, kStateHover, kStatePressed, kStateDisabled}) {
    for (bool checked : {false, true}) {
      const int state = CheckTextState(CheckBoxPair(SpriteIndex(look)) / 2, checked);
      if (std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
    }
  }
  return states;
}

// The icon and the text form one centred group unless the icon is aligned
// to a side; pressed, both move one pixel right and down.
void CSkinIconButtonText::DrawText(int state, HDC dc, const RECT& rect) {
  auto font = SelectStateFont(dc, state);
  SIZE textSize = {0, 0};
  ::GetTextExtentPoint32W(dc, text_.c_str(), static_cast<int>(text_.size()), &textSize);
  HBITMAP icon = icons_.empty() ? nullptr
                 : icons_[state >= 0 && state < static_cast<int>(icons_.size()) ? state : 0].Get();
  const SIZE iconSize = PictureSize(icon);
  const int shift = state == kStatePressed ? 1 : 0;
  RECT text = rect;
  int iconX = 0;
  if (iconAlign_ == kAlignNone) {
    const int width = rect.right - rect.left;
    const int group = std::max<int>(iconBorder_, (width - iconSize.cx - textSize.cx) / 2);
    if (textAlign_ == kAlignRight) {
      iconX = rect.left + group;
      text.left = iconX + iconSize.cx + iconBorder_;
    } else {
      text.left = rect.left + group;
      iconX = text.left + textSize.cx + iconBorder_;
    }
    text.right = text.left + textSize.cx;
  } else {
    iconX = iconAlign_ == kAlignLeft ? rect.left + iconBorder_
                                     : rect.right - iconBorder_ - iconSize.cx;
  }
  const int iconY = rect.top + (rect.bottom - rect.top - iconSize.cy) / 2;
  DrawPicture(dc, icon, iconX + shift, iconY + shift, alpha);
  if (ignoreText_) return;
  ::OffsetRect(&text, shift + offset_.x, shift + offset_.y);
  DrawLine(dc, text_, text, kCentredLine);
}

// A centred group starts at least a gap from the left edge and puts a gap
// between icon and text: the text has the button less the icon and two
// gaps. An icon aligned to a side leaves the text the whole button.
bool CSkinIconButtonText::TextRoom(const RECT& rect, RECT* room, UINT* format) const {
  *room = rect;
  if (iconAlign_ == kAlignNone) {
    const int icon = icons_.empty() ? 0 : PictureSize(icons_[0].Get()).cx;
    if (textAlign_ == kAlignRight) {
      room->left += iconBorder_ + icon + iconBorder_;
    } else {
      room->left += iconBorder_;
      room->right -= iconBorder_ + icon;
    }
  }
  ::OffsetRect(room, offset_.x, offset_.y);
  *format = kCentredLine;
  return true;
}

}  // namespace skin
