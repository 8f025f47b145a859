// Damaged copies of archive bytes for the robustness tests: a seeded
// generator, so every run (and every target) sees the same copies.
#pragma once

#include <cstdint>
#include <string>

namespace test {

// xorshift64*: small, fast, and the same sequence everywhere for a seed.
class XorShift {
 public:
  explicit XorShift(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  uint32_t Next();
  // Uniform enough in [0, bound); 0 when bound is 0.
  uint32_t Below(uint32_t bound);

 private:
  uint64_t state_;
};

// The first length bytes, length in [0, bytes.size()).
std::string Truncate(const std::string& bytes, XorShift& random);
// XORs count bytes at random positions with a non-zero value.
void FlipBytes(std::string& bytes, uint32_t count, XorShift& random);
// One damaged copy: truncated, 1..4 bytes flipped, or both (a third each).
std::string Mutate(const std::string& bytes, XorShift& random);

}  // namespace test
