// The skinned list: a system list view used as a one-column list of text
// lines that draws itself, keeps its own first visible line and scrolls
// with the wheel, the keys and its skinned scroll bar.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "core/handle.h"
#include "skin/controls/control_fonts.h"
#include "skin/controls/control_interfaces.h"
#include "skin/controls/skin_scrollbar.h"
#include "skin/form/control_kinds.h"
#include "skin/form/skin_control.h"

namespace skin {

// Lines moved per notch of the mouse wheel.
const int kWheelLines = 3;

class CSkinListBox : public CSkinControl, public ISkinListBox {
 public:
  CSkinListBox() : CSkinControl(kKindListBox) {}
  ~CSkinListBox() override;
  // Common attributes, imgItemH, the font, colours, align, maxCharsInLine
  // and the scroll bar of the scroll element (left out when it fails).
  // False only when the font cannot be made.
  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;
  bool ReloadImages() override { return true; }
  // A list takes the keyboard focus while it has more lines than it shows,
  // so that the keys can scroll it.
  bool TakesFocus() const override;

  int TopIndex() const override { return top_; }
  int MaxCharsInLine() const override { return maxChars_; }
  // Shows line top first (clamped to 0 .. the last page) and moves the
  // thumb.
  void SetTopIndex(int top);
  int LineHeight() const;
  int LinesPerPage() const;
  int LineCount() const;
  // The scroll bar, null when the theme has none or its window failed.
  CSkinScrollBar* ScrollBar() const { return scrollBar_.get(); }

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void OnCreate();
  void CreateScrollBar();
  void UpdateScrollRange();
  void OnVScroll(int code, int position);
  void OnKey(WPARAM key);
  void OnClick(POINT point);
  void Paint(HDC dc) const;
  std::wstring LineText(int line) const;
  int LastTop() const;
  void ShowScrollBar(bool listShown) const;

  core::CScopedBitmap selectedPicture_;
  StateFont font_;  // its colour draws the lines that are not selected
  COLORREF selectedColour_ = RGB(0, 0, 0);
  UINT align_ = DT_LEFT;
  int fontSize_ = 0;
  int maxChars_ = 0;
  std::unique_ptr<CSkinScrollBar> scrollBar_;
  int top_ = 0;
};

}  // namespace skin
