/*
 * Splits a name on both kinds of slash and counts how deep it goes below the start folder. It
 * refuses any name that climbs above that folder or ends back at it.
 */
#include "core/archive/entry_name.h"

namespace core {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool IsUnsafeEntryName(const std::string& name) {
  if (name.empty() || IsSeparator(name[0])) return true;
  if (name.find(':') != std::string::npos) return true;
  int depth = 0;
  size_t start = 0;
  // The loop runs once past the last separator to see the final segment. Empty segments from
  // doubled or trailing separators are skipped.
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string segment = name.substr(start, end - start);
    if (segment == "..") {
      if (--depth < 0) return true;
    } else if (!segment.empty() && segment != ".") {
      // A segment of only dots and spaces, such as "... " or ". .", is refused.
      if (segment.find_first_not_of(". ") == std::string::npos) return true;
      ++depth;
    }
    start = end + 1;
  }
  // Back at the start folder itself ("a\..", "."): no file.
  return depth == 0;
}

}  // namespace core
