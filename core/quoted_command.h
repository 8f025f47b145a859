// The command lines the launcher starts programs with: the executable's path
// in double quotes, so a path with blanks ("C:\Program Files\...") reaches
// the started program as one argument.
#pragma once

#include <string>

namespace core {

// "<executable>" followed by arguments exactly as given (they bring their
// own leading blank: L" /fast"). Never fails.
std::wstring QuotedCommand(const std::wstring& executable, const std::wstring& arguments);

}  // namespace core
