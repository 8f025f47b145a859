// The list box's vertical scroll bar: arrows, track and thumb drawn from a
// texture of eight sprites, line and page requests that repeat while the
// button is held, and a thumb that can be dragged. It tells its owner (the
// list box) through WM_VSCROLL like a system scroll bar.
#pragma once

#include <windows.h>

#include "skin/form/control_kinds.h"
#include "skin/form/skin_control.h"
#include "skin/images/sprites.h"

namespace skin {

// The repeat timer of a held arrow or track and its period.
const UINT_PTR kScrollRepeatTimer = 1000;
const UINT kScrollRepeatMs = 100;

class CSkinScrollBar : public CSkinControl {
 public:
  CSkinScrollBar() : CSkinControl(kKindScrollBar) {}
  // pt (element only) and texture (element, else profile), which must cut
  // into exactly eight sprites; false otherwise.
  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;
  bool ReloadImages() override { return true; }

  // The window that receives WM_VSCROLL; null sends them to the parent.
  void SetOwner(HWND owner) { owner_ = owner; }
  // The range and the position; the thumb is repainted.
  void SetRange(int minimum, int maximum);
  void SetPosition(int position);
  int Position() const { return position_; }
  // The thumb's top in the bar's client pixels, and the track (between the
  // arrows).
  int ThumbTop() const;
  RECT TrackRect() const;
  SIZE ThumbSize() const;
  bool IsDragging() const { return dragging_; }

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  enum Sprite { kUpNormal, kUpHover, kUpPressed, kDownNormal, kDownHover, kDownPressed, kTrack, kThumb };
  enum class Part { kNone, kUpArrow, kDownArrow, kThumb, kTrackAbove, kTrackBelow };

  Part PartAt(POINT point) const;
  void Press(POINT point);
  void Drag(POINT point);
  void Release();
  void Repeat();
  void SendScroll(int code, int position = 0) const;
  void Paint(HDC dc) const;
  void DrawBar(HDC dc, bool thumb) const;
  SIZE SpriteSize(Sprite sprite) const;
  int ThumbTopFor(int position) const;
  int FreeTravel() const;

  SpriteList sprites_;
  HWND owner_ = nullptr;
  int minimum_ = 0;
  int maximum_ = 0;
  int position_ = 0;
  Part pressed_ = Part::kNone;
  bool dragging_ = false;
  int grab_ = 0;           // pointer's distance below the thumb's top
  int dragTop_ = 0;        // the thumb's top during a drag
  int dragPosition_ = 0;   // the position last sent during a drag
};

}  // namespace skin
