/*
 * Checks the CRC-32 functions against known values, against chained calls that continue over split
 * data, and between the bytewise, slicing-by-8 and default paths over every length up to 4096 at
 * eight start offsets. It also checks SizeAndCrcMatch, which compares a file's size and CRC with
 * expected ones and accepts either empty-CRC value for empty files.
 */
#include "core/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(Crc32, KnownVectors) {
  EXPECT_EQ(0x352441C2u, Crc32("abc", 3));
  EXPECT_EQ(0xCBF43926u, Crc32("123456789", 9));
  // Per these assertions, Crc32 of no bytes is 0xFFFFFFFF, and Crc32Update over no bytes returns
  // the given previous value unchanged.
  EXPECT_EQ(0xFFFFFFFFu, Crc32("", 0));
  EXPECT_EQ(0x12345678u, Crc32Update("", 0, 0x12345678u));
  // The bytewise path with a previous value of 0 gives the same check value as Crc32 on
  // "123456789".
  EXPECT_EQ(0xCBF43926u, core::Crc32UpdateBytewise("123456789", 9, 0));
}

TEST(Crc32, ContinuesOverSplitBlocks) {
  const std::string text = "The quick brown fox jumps over the lazy dog, twice over and more.";
  const uint32_t whole = Crc32(text.data(), text.size());
  for (size_t split = 1; split < text.size(); ++split) {
    uint32_t first = Crc32(text.data(), split);
    // A finished CRC of the first part serves as the previous value, so continuing over the rest
    // must equal one pass over the whole text.
    EXPECT_EQ(whole, Crc32Update(text.data() + split, text.size() - split, first)) << split;
  }
}

// The fast paths must give the reference value for every length and start,
// so that block boundaries of the folding code are all crossed.
TEST(Crc32, FastPathsMatchTheByteWiseTable) {
  // A fixed seed makes the buffer and any failure repeatable.
  std::mt19937 random(7);
  std::vector<unsigned char> buffer(4096 + 16);
  for (auto& b : buffer) b = static_cast<unsigned char>(random());
  // Offsets 0 to 7 shift the data against 8-byte alignment.
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t length = 0; length <= 4096; ++length) {
      const unsigned char* p = buffer.data() + offset;
      // The previous value changes with the length, wrapping at 32 bits, so many starting
      // registers are tried.
      uint32_t previous = static_cast<uint32_t>(length * 2654435761u);
      uint32_t expected = core::Crc32UpdateBytewise(p, length, previous);
      ASSERT_EQ(expected, Crc32Update(p, length, previous)) << offset << " " << length;
      ASSERT_EQ(expected, core::Crc32UpdateSlicing8(p, length, previous))
          << offset << " " << length;
    }
  }
}

}  // namespace

namespace {

TEST(Crc32, EmptyFileMatchesEitherEmptyCrc) {
  struct Case {
    uint64_t size;
    uint32_t crc;
    uint64_t expectedSize;
    uint32_t expectedCrc;
    bool match;
  } cases[] = {
      {0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, true},
      {0, 0xFFFFFFFFu, 0, 0, true},  // a manifest of another tool
      {0, 0, 0, 0xFFFFFFFFu, true},  // a running CRC over no blocks
      {0, 0, 0, 0, true},
      {0, 0xFFFFFFFFu, 0, 0x12345678u, false},
      {0, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, false},
      {1, 0xE8B7BE43u, 1, 0xE8B7BE43u, true},
      {1, 0, 1, 0xFFFFFFFFu, false},  // only empty files take either value
      {1, 0xFFFFFFFFu, 1, 0, false},
      {5, 0x12345678u, 5, 0x12345679u, false},
  };
  for (const Case& c : cases) {
    // A size of 0 matches when each CRC is 0 or 0xFFFFFFFF, mixed in any way. Any other CRC, a
    // size mismatch or a nonzero size needs both size and CRC to be equal.
    EXPECT_EQ(c.match, core::SizeAndCrcMatch(c.size, c.crc, c.expectedSize, c.expectedCrc))
        << c.size << " " << c.crc << " " << c.expectedSize << " " << c.expectedCrc;
  }
}

}  // namespace
