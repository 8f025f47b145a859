// Window and hit-test shapes cut from a skin bitmap's alpha.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/handle.h"

namespace skin {

// Adds every pixel of the 32-bit bitmap whose alpha is at least threshold
// to the region in slot, one rectangle per horizontal run; an empty slot
// gets a new region. A bitmap without such pixels leaves the slot as it was
// and is still a success. False for a bitmap that is not 32-bit, a failed
// read, or a region the system could not make (the slot is then unchanged).
bool RegionFromAlpha(HBITMAP bitmap, uint8_t threshold, core::CScopedRegion& slot);

}  // namespace skin
