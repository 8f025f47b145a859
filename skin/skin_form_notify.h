// What the skinned dialog reports to the launcher logic: button clicks and
// combo-box selections, on the user-interface thread.
#pragma once

#include <windows.h>

#include "skin/form/control_ids.h"

namespace skin {

class ISkinFormNotify {
 public:
  virtual ~ISkinFormNotify() = default;
  // A click on the button controlId (IDOK and IDCANCEL arrive as kCtlClose).
  virtual void OnBtnClicked(int controlId) = 0;
  // A selection change: the control id in the low word, the notification
  // code in the high word.
  virtual void OnCBNSelChange(WPARAM command) = 0;
};

}  // namespace skin
