// The fixed ids of the skin's control windows, derived from the theme's
// "func" names; the launcher logic addresses controls by these ids.
#pragma once

namespace skin {

// The id of a control whose "func" name is not in the table, or empty.
const int kNoControlId = -1;
const int kFirstControlId = 12345;
const int kLastControlId = 12437;

// The control id of a "func" name, compared exactly (case-sensitive);
// kNoControlId for an unknown or empty name.
int ControlIdFromName(const char* name);

}  // namespace skin
