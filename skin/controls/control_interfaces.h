// What the launcher logic may do to a control beyond the common skinned
// slots. A control found with GetControlById offers one of these when its
// kind has the operation; AsControl asks for it.
#pragma once

#include <windows.h>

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

// The operations I of control, or null when it has none (or is null).
template <class I>
I* AsControl(ISkinable* control) {
  return dynamic_cast<I*>(control);
}

}  // namespace skin
