/*
 * Tests the in-memory read stream the archive readers take. Seek moves only to positions from 0 to
 * the size inclusive, and a refused seek keeps the old position. Read needs a buffer and a
 * positive length. The stream copies its source on construction, and Close drops that copy.
 */
#include "core/archive/simple_read_stream.h"

#include <gtest/gtest.h>

#include <cstring>

using core::CSimpleMemReadStream;

namespace {

// The cases run in sequence on one stream, each starting where the last left off; the unknown
// origin 7 counts from the current 5, giving 10.
TEST(SimpleMemReadStream, SeekOriginsAndBounds) {
  core::CSimpleMemReadStream stream("0123456789", 10);
  struct Case {
    int32_t offset;
    int origin;
    bool ok;
    int32_t position;
  } cases[] = {
      {0, core::kSeekEnd, true, 10},    {1, core::kSeekEnd, false, 10},
      {-3, core::kSeekEnd, true, 7},    {-1, core::kSeekBegin, false, 7},
      {2, core::kSeekBegin, true, 2},   {3, core::kSeekCurrent, true, 5},
      {-6, core::kSeekCurrent, false, 5}, {5, 7, true, 10},  // unknown origin: current
      {-10, core::kSeekEnd, true, 0},   {11, core::kSeekBegin, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.ok, stream.Seek(c.offset, c.origin)) << c.offset << "/" << c.origin;
    EXPECT_EQ(c.position, stream.Tell()) << c.offset << "/" << c.origin;
  }
}

TEST(SimpleMemReadStream, ShortReadFillsZerosThenFails) {
  core::CSimpleMemReadStream stream("0123456789", 10);
  ASSERT_TRUE(stream.Seek(-4, core::kSeekEnd));
  char buffer[10];
  std::memset(buffer, 'x', sizeof buffer);
  // Only four bytes remain, so six zeros follow them, the read still succeeds and the position
  // reaches the end.
  ASSERT_TRUE(stream.Read(buffer, 10));
  EXPECT_EQ(0, std::memcmp(buffer, "6789\0\0\0\0\0\0", 10));
  EXPECT_EQ(10, stream.Tell());
  EXPECT_FALSE(stream.Read(buffer, 1));

  ASSERT_TRUE(stream.Seek(0, core::kSeekBegin));
  EXPECT_FALSE(stream.Read(nullptr, 1));
  EXPECT_FALSE(stream.Read(buffer, 0));
  EXPECT_FALSE(stream.Read(buffer, -1));
}

TEST(SimpleMemReadStream, KeepsItsOwnCopyUntilClosed) {
  char source[] = "abc";
  core::CSimpleMemReadStream stream(source, 3);
  source[0] = 'z';
  char buffer[3];
  ASSERT_TRUE(stream.Read(buffer, 3));
  EXPECT_EQ(0, std::memcmp(buffer, "abc", 3));
  EXPECT_TRUE(stream.Close());
  // Seeking still works after Close, but reading does not.
  ASSERT_TRUE(stream.Seek(0, core::kSeekBegin));
  EXPECT_FALSE(stream.Read(buffer, 1));
}

}  // namespace
