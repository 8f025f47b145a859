// The lines of a list view as a player reads them, also when the list
// belongs to another process (the launcher under test): the item texts are
// fetched through a buffer in that process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace test {

// Every line of list, in order; empty when the list cannot be read.
std::vector<std::wstring> ListLines(HWND list);

}  // namespace test
