/*
 * Draws and drives a vertical scroll bar from eight sprites stacked top to bottom: the up arrow,
 * the track and the down arrow, with the thumb placed over the track. LoadFromTheme sizes the bar
 * from the sprites and builds its hit region. OnMessage turns a click into Press, a pointer move
 * into Drag, and a button release or capture loss into Release, while a timer calls Repeat for a
 * held arrow or track. Each request goes out through SendScroll as WM_VSCROLL to the owner or the
 * parent. The owner answers with SetPosition or SBM_SETSCROLLINFO, and the thumb is repainted from
 * position_.
 */
#include "skin/controls/skin_scrollbar.h"

#include <windowsx.h>

#include <algorithm>

#include "skin/controls/control_pictures.h"
#include "skin/images/draw_alpha.h"

namespace skin {
namespace {

// The texture must cut into exactly this many sprites, one for each Sprite value, which is what
// lets DrawBar index sprites_ directly.
const size_t kScrollSprites = 8;
const int kPercent = 100;
// Pixels at least this opaque take clicks; the rest let them through.
const uint8_t kHitAlpha = 128;

bool Inside(const RECT& rect, POINT point) { return ::PtInRect(&rect, point) != FALSE; }

}  // namespace

bool CSkinScrollBar::LoadFromTheme(const tinyxml2::XMLElement* element,
                                   const tinyxml2::XMLElement* profiles) {
  if (!element) return false;
  const CThemeAttributes attributes(element, profiles);
  ReadCommonAttributes(attributes);
  POINT corner = {0, 0};
  ParseThemePair(element->Attribute("pt"), &corner);
  if (!LoadControlTexture(attributes, "texture", sprites_) || sprites_.size() != kScrollSprites)
    return false;
  // The bar is as wide as the track and as tall as both arrows and the track stacked, e.g. arrows
  // 16 high and a track 100 high give 132.
  const SIZE size = {SpriteSize(kTrack).cx,
                     SpriteSize(kUpNormal).cy + SpriteSize(kTrack).cy + SpriteSize(kDownNormal).cy};
  if (!IsUsableSize(size)) return false;
  rect = {corner.x, corner.y, corner.x + size.cx, corner.y + size.cy};
  // The hit region comes from the arrows and track drawn without the thumb. Pixels below kHitAlpha
  // are left out of it, so WM_NCHITTEST lets clicks on them fall through.
  region = RegionOfRender(size, kHitAlpha, [this](HDC dc) { DrawBar(dc, false); });
  return true;
}

SIZE CSkinScrollBar::SpriteSize(Sprite sprite) const {
  // An index past the end of the list gives an empty size instead of reading out of range.
  return static_cast<size_t>(sprite) < sprites_.size() ? PictureSize(sprites_[sprite].Get())
                                                       : SIZE{0, 0};
}

RECT CSkinScrollBar::TrackRect() const {
  const int top = SpriteSize(kUpNormal).cy;
  return {0, top, SpriteSize(kTrack).cx, top + SpriteSize(kTrack).cy};
}

SIZE CSkinScrollBar::ThumbSize() const { return SpriteSize(kThumb); }

// How far the thumb's top can move inside the track; zero when the thumb is as tall as the track
// or taller.
int CSkinScrollBar::FreeTravel() const {
  return std::max(0, static_cast<int>(SpriteSize(kTrack).cy - SpriteSize(kThumb).cy));
}

// Maps the position linearly onto the free travel. E.g. an arrow 16 high, a track 100 high and a
// thumb 20 high (travel 80), with range 0..40 and position 10, give 16 + 80 * 10 / 40 = 36. An
// empty range divides by 1 and keeps the thumb at the top, and the 64-bit product keeps large
// ranges from overflowing.
int CSkinScrollBar::ThumbTopFor(int position) const {
  const int span = maximum_ > minimum_ ? maximum_ - minimum_ : 1;
  const int clamped = std::max(minimum_, std::min(maximum_, position));
  return TrackRect().top + static_cast<int>(static_cast<long long>(FreeTravel()) *
                                            (clamped - minimum_) / span);
}

// While dragging, the thumb follows the pointer rather than the position the owner last set.
int CSkinScrollBar::ThumbTop() const { return dragging_ ? dragTop_ : ThumbTopFor(position_); }

void CSkinScrollBar::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  // A maximum below the minimum collapses the range to a single value; SetPosition then clamps the
  // old position into the new range and repaints.
  maximum_ = std::max(minimum, maximum);
  SetPosition(position_);
}

void CSkinScrollBar::SetPosition(int position) {
  position_ = std::max(minimum_, std::min(maximum_, position));
  if (Window()) ::InvalidateRect(Window(), nullptr, FALSE);
}

bool CSkinScrollBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  *result = 0;
  if (PaintMessage(Window(), message, result, [this](HDC dc) { Paint(dc); })) return true;
  switch (message) {
    // For this message lParam holds screen coordinates, so the point is converted before the
    // region test.
    case WM_NCHITTEST: {
      POINT client = point;
      ::ScreenToClient(Window(), &client);
      *result = region && !::PtInRegion(region.Get(), client.x, client.y) ? HTTRANSPARENT : HTCLIENT;
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A double click counts as another press, so fast clicks on an arrow each scroll.
      Press(point);
      return true;
    case WM_MOUSEMOVE:
      if (dragging_) Drag(point);
      return true;
    case WM_LBUTTONUP:
    // Losing the capture ends a press just as a button release does. The check stops the
    // WM_CAPTURECHANGED that Release itself causes from running Release a second time.
    case WM_CAPTURECHANGED:
      if (pressed_ != Part::kNone) Release();
      return true;
    case WM_TIMER:
      if (wParam == kScrollRepeatTimer) Repeat();
      return true;
    case SBM_SETSCROLLINFO: {
      const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
      *result = CallSystemProc(message, FALSE, lParam);
      if (info && (info->fMask & SIF_RANGE)) SetRange(info->nMin, info->nMax);
      if (info && (info->fMask & SIF_POS)) SetPosition(info->nPos);
      if (wParam) ::InvalidateRect(Window(), nullptr, FALSE);
      return true;
    }
    default:
      return false;
  }
}

// Parts are found by y alone inside the client area; the thumb's current top, dragged or not,
// splits the track into the parts above and below it.
CSkinScrollBar::Part CSkinScrollBar::PartAt(POINT point) const {
  const RECT track = TrackRect();
  RECT client;
  ::GetClientRect(Window(), &client);
  if (!Inside(client, point)) return Part::kNone;
  if (point.y < track.top) return Part::kUpArrow;
  if (point.y >= track.bottom) return Part::kDownArrow;
  const int top = ThumbTop();
  if (point.y < top) return Part::kTrackAbove;
  if (point.y >= top + ThumbSize().cy) return Part::kTrackBelow;
  return Part::kThumb;
}

void CSkinScrollBar::Press(POINT point) {
  pressed_ = PartAt(point);
  if (pressed_ == Part::kNone) return;
  ::SetCapture(Window());
  if (pressed_ == Part::kThumb) {
    dragging_ = true;
    dragTop_ = ThumbTopFor(position_);
    dragPosition_ = position_;
    // grab_ keeps the pointer's offset into the thumb, so the thumb does not jump to put its top
    // under the pointer.
    grab_ = point.y - dragTop_;
  } else {
    // The first request goes out at once; the timer repeats it every kScrollRepeatMs.
    Repeat();
    ::SetTimer(Window(), kScrollRepeatTimer, kScrollRepeatMs, nullptr);
  }
  ::InvalidateRect(Window(), nullptr, FALSE);
}

// The request of the held part, again while the pointer stays on it (on
// the track: until the thumb has come to the pointer).
void CSkinScrollBar::Repeat() {
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(Window(), &cursor);
  // When the pointer leaves the held part, ticks do nothing until it comes back. On the track the
  // same happens once the thumb reaches the pointer, because the part under the pointer changes.
  if (PartAt(cursor) != pressed_) return;
  switch (pressed_) {
    case Part::kUpArrow: SendScroll(SB_LINEUP); break;
    case Part::kDownArrow: SendScroll(SB_LINEDOWN); break;
    case Part::kTrackAbove: SendScroll(SB_PAGEUP); break;
    case Part::kTrackBelow: SendScroll(SB_PAGEDOWN); break;
    default: break;
  }
}

// The position is a whole percentage of the free travel, as the thumb's
// place shows it.
void CSkinScrollBar::Drag(POINT point) {
  const int free = FreeTravel();
  const int trackTop = TrackRect().top;
  // The thumb's top stays within the track, e.g. with the track starting at 16 and a travel of 80
  // it stays in 16 .. 96.
  dragTop_ = std::max(trackTop, std::min(trackTop + free, static_cast<int>(point.y) - grab_));
  ::InvalidateRect(Window(), nullptr, FALSE);
  if (free <= 0) return;
  // With the top at 56, percent = 40 * 100 / 80 = 50, and a range of 0..40 gives position 20. Only
  // a changed position is sent as SB_THUMBTRACK.
  const int percent = (dragTop_ - trackTop) * kPercent / free;
  const int position = percent * (maximum_ - minimum_) / kPercent + minimum_;
  if (position == dragPosition_) return;
  dragPosition_ = position;
  SendScroll(SB_THUMBTRACK, position);
}

void CSkinScrollBar::Release() {
  // State is cleared before anything is sent or the capture released. This way the
  // WM_CAPTURECHANGED that ReleaseCapture sends finds pressed_ already at kNone.
  const bool dragged = dragging_;
  dragging_ = false;
  pressed_ = Part::kNone;
  ::KillTimer(Window(), kScrollRepeatTimer);
  // A drag ends with SB_THUMBPOSITION at the last tracked position; every press then ends with
  // SB_ENDSCROLL.
  if (dragged) SendScroll(SB_THUMBPOSITION, dragPosition_);
  SendScroll(SB_ENDSCROLL);
  if (::GetCapture() == Window()) ::ReleaseCapture();
  ::InvalidateRect(Window(), nullptr, FALSE);
}

void CSkinScrollBar::SendScroll(int code, int position) const {
  // The bar's own window goes in lParam, as it does for a system scroll bar control.
  HWND target = owner_ ? owner_ : ::GetParent(Window());
  if (!target) return;
  ::SendMessageW(target, WM_VSCROLL, MAKEWPARAM(code, position),
                 reinterpret_cast<LPARAM>(Window()));
}

void CSkinScrollBar::Paint(HDC dc) const {
  PaintParentBackground(Window(), dc);
  DrawBar(dc, true);
}

// The hover pictures are kept but not drawn.
void CSkinScrollBar::DrawBar(HDC dc, bool thumb) const {
  const RECT track = TrackRect();
  const Sprite up = pressed_ == Part::kUpArrow ? kUpPressed : kUpNormal;
  const Sprite down = pressed_ == Part::kDownArrow ? kDownPressed : kDownNormal;
  DrawPicture(dc, sprites_[up].Get(), 0, 0);
  DrawPicture(dc, sprites_[kTrack].Get(), 0, track.top);
  DrawPicture(dc, sprites_[down].Get(), 0, track.bottom);
  // The thumb is centred across the width of the track.
  if (thumb) DrawPicture(dc, sprites_[kThumb].Get(), (track.right - ThumbSize().cx) / 2, ThumbTop());
}

}  // namespace skin
