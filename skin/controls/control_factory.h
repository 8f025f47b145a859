// Makes the control object for a theme element: one class per element
// name of the theme's steps and special controls.
#pragma once

#include <cstdint>
#include <memory>

#include "skin/form/skin_control.h"

namespace skin {

// A new control for the step child named elementName (exact, case
// sensitive), not loaded yet and without a window; null for a name that is
// not a control. The caller owns it.
std::unique_ptr<CSkinControl> CreateControlForElement(const char* elementName);

// A new control of kind (the dialog's special texts and sprite), null for
// a kind without a single class. The caller owns it.
std::unique_ptr<CSkinControl> CreateControlOfKind(int32_t kind);

}  // namespace skin
