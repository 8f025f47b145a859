// The order in which the keyboard visits the controls of a step: reading
// order, rows from top to bottom and left to right within a row. A row is
// made of the topmost control left and every control whose vertical centre
// lies within that control's height, so a check box, a help button and two
// buttons of slightly different heights on one line form one row.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace skin {

// The indexes of rects in reading order.
std::vector<size_t> ReadingOrder(const std::vector<RECT>& rects);

}  // namespace skin
