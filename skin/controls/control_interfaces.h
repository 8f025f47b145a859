// What the launcher logic may do to a control beyond the common skinned
// slots. A control found with GetControlById offers one of these when its
// kind has the operation; AsControl asks for it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "skin/form/skin_interfaces.h"

namespace skin {

// The button family.
class ISkinButton {
 public:
  virtual ~ISkinButton() = default;
  // Sets the enabled flag, clears hover and repaints the button.
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  // The checked flag of check boxes and check buttons (repainted first);
  // other buttons have none and ignore it.
  virtual void SetChecked(bool checked) = 0;
  // Flips the checked flag; the new value (false for buttons without one).
  virtual bool ToggleChecked() = 0;
  virtual bool IsChecked() const = 0;
};

// The progress bar.
class ISkinProgress {
 public:
  virtual ~ISkinProgress() = default;
  // Stores the position (a percentage; values outside 0..100 are clamped)
  // and repaints the bar.
  virtual void SetPos(int percent) = 0;
  virtual int GetPos() const = 0;
};

// The list box.
class ISkinListBox {
 public:
  virtual ~ISkinListBox() = default;
  // The first line shown.
  virtual int TopIndex() const = 0;
  // The line length the text renderer uses for this list (0: its caller
  // chooses).
  virtual int MaxCharsInLine() const = 0;
};

// Where a control draws its text: the text as drawn, the room the control
// gives it (client pixels), the DrawTextW format it is drawn with and the
// font of the current language.
struct TextFrame {
  std::wstring text;
  RECT room = {0, 0, 0, 0};
  UINT format = 0;
  HFONT font = nullptr;  // kept by the control
};

// The controls that draw a text of their own (buttons, check boxes, texts).
class ISkinTextFrames {
 public:
  virtual ~ISkinTextFrames() = default;
  // One frame per font the text is drawn with (the looks of a button),
  // for the control's current size; empty when it draws no text.
  virtual std::vector<TextFrame> TextFrames() const = 0;
};

// The operations I of control, or null when it has none (or is null).
template <class I>
I* AsControl(ISkinable* control) {
  return dynamic_cast<I*>(control);
}

}  // namespace skin
