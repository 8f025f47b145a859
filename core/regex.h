// Regular expressions of the ECMAScript kind over bytes, for rewriting logged
// text. The pattern comes from outside the executable, so matching runs in
// time linear in the text (a Pike machine: no backtracking, no recursion on
// the text) and what cannot be run that way is refused at Compile: back
// references and look-arounds. Supported: literals, ".", classes with ranges
// and negation, \d \w \s and their opposites, \t \n \r \f \v \0 \xHH \u00HH \cX,
// "^" "$" \b \B, groups (capturing and "(?:"), "|", and the greedy and lazy
// quantifiers * + ? {n} {n,} {n,m}.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core {

class CRegex {
 public:
  // False on a malformed or unsupported pattern, or one too large to run.
  bool Compile(const std::string& pattern);

  // The text with every match replaced by format, as a replace-all of the
  // ECMAScript kind does it: "$&" the match, "$1".."$99" a group, "$`" the
  // text before the match, "$'" the text after it and "$$" a dollar sign.
  // An empty match is followed by a search from the next byte.
  std::string ReplaceAll(const std::string& text, const std::string& format) const;

  // One step of the machine: its operation and operands.
  struct Instruction {
    uint8_t op;
    uint32_t x;
    uint32_t y;
  };

 private:
  // The leftmost match at or after from (only at from when anchored; never
  // an empty one when notEmpty): the start and end of the match and of each
  // group, -1 for a group that took no part.
  bool Search(const std::string& text, size_t from, bool anchored, bool notEmpty,
              std::vector<int64_t>* slots) const;

  std::vector<Instruction> program_;
  // Byte sets of the classes, 256 bits each.
  std::vector<uint64_t> classes_;
  uint32_t groups_ = 0;
};

}  // namespace core
