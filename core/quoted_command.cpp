/*
 * Quotes the executable path and appends the arguments verbatim, adding no separator.
 */
#include "core/quoted_command.h"

namespace core {

std::wstring QuotedCommand(const std::wstring& executable, const std::wstring& arguments) {
  return L"\"" + executable + L"\"" + arguments;
}

}  // namespace core
