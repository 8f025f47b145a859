// Measuring a control's text as the control draws it: its own font in its
// own device context, DrawTextW with DT_CALCRECT and the control's format,
// against the room the control gives the text.
#pragma once

#include <windows.h>

#include <string>

#include "skin/controls/control_interfaces.h"

namespace test {

struct TextMeasure {
  SIZE needed = {0, 0};    // what the text takes
  SIZE room = {0, 0};      // what the control gives it
  std::wstring asked;      // the face the control's font names; empty without a font
  bool available = false;  // the system (or the process's private fonts) has it
  std::wstring face;       // the face the text was measured in
  bool Fits() const { return needed.cx <= room.cx && needed.cy <= room.cy; }
  // The control has a font, and the face it names draws whenever the
  // system has it; a face the system lacks is drawn, and measured, in the
  // system's substitute.
  bool RightFace() const;
};

// Measures frame's text in the device context of window (the control's
// window). A word-break format wraps at the room's width.
TextMeasure MeasureFrame(HWND window, const skin::TextFrame& frame);

// "<needed> px in <face>, room <room>", for failure messages.
std::string DescribeMeasure(const TextMeasure& measure);

}  // namespace test
