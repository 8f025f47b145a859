/*
 * A single XorShift state feeds every draw, so the order of calls inside Mutate fixes the damaged
 * copy for a given seed.
 */
#include "support/mutate.h"

namespace test {

uint32_t XorShift::Next() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

uint32_t XorShift::Below(uint32_t bound) {
  // Scales a 32-bit draw into [0, bound) by multiplying and shifting rather than by modulo.
  return bound ? static_cast<uint32_t>((static_cast<uint64_t>(Next()) * bound) >> 32) : 0;
}

std::string Truncate(const std::string& bytes, XorShift& random) {
  return bytes.substr(0, random.Below(static_cast<uint32_t>(bytes.size())));
}

void FlipBytes(std::string& bytes, uint32_t count, XorShift& random) {
  if (bytes.empty()) return;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t at = random.Below(static_cast<uint32_t>(bytes.size()));
    // The XOR value is 1..255, never 0, so each chosen byte changes; the same position may be
    // picked twice.
    bytes[at] = static_cast<char>(bytes[at] ^ (1 + random.Below(255)));
  }
}

std::string Mutate(const std::string& bytes, XorShift& random) {
  uint32_t kind = random.Below(3);
  // Kind 0 only truncates, kind 1 only flips, and kind 2 truncates then flips. Flipping a copy
  // truncated to empty does nothing.
  std::string copy = kind == 1 ? bytes : Truncate(bytes, random);
  if (kind != 0) FlipBytes(copy, 1 + random.Below(4), random);
  return copy;
}

}  // namespace test
