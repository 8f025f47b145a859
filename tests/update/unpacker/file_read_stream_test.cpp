/*
 * Checks CFileReadStream against a ten-byte file by running a table of seeks and reads, each
 * followed by a check of Tell(), then checks reads into null, reads after Close and opening a
 * missing path.
 */
#include "update/archive/file_read_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace {

using update::CFileReadStream;

TEST(FileReadStream, SeekAndReadEdges) {
  test::TempFolder folder;
  std::wstring path = folder / L"data.bin";
  ASSERT_TRUE(test::WriteFileBytes(path, "0123456789"));
  struct Step {
    int32_t offset;
    int origin;      // Seek origin, or -1 for a Read of `offset` bytes
    bool result;
    int32_t tell;    // position afterwards
    const char* bytes;  // what a Read returns (the bytes asked for)
  };
  // Failed seeks leave the position unchanged. The read of 10 bytes at 6 succeeds, stops at 10 and
  // zero-fills the last six bytes of the buffer. Origin 0 moves from the current position: 10 - 10
  // = 0, then 0 + 3 = 3. A read of 0 bytes fails.
  const Step steps[] = {
      {0, core::kSeekEnd, true, 10, nullptr},
      {1, core::kSeekEnd, false, 10, nullptr},
      {-1, core::kSeekBegin, false, 10, nullptr},
      {-4, core::kSeekEnd, true, 6, nullptr},
      {10, -1, true, 10, "6789\0\0\0\0\0\0"},
      {1, -1, false, 10, nullptr},
      {-10, 0, true, 0, nullptr},
      {3, 0, true, 3, nullptr},
      {2, -1, true, 5, "34"},
      {11, core::kSeekBegin, false, 5, nullptr},
      {0, -1, false, 5, nullptr},
  };
  CFileReadStream stream;
  ASSERT_TRUE(stream.Open(path));
  EXPECT_EQ(stream.Size(), 10);
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(index++);
    if (step.origin == -1) {
      char buffer[10];
      memset(buffer, 'x', sizeof buffer);
      EXPECT_EQ(stream.Read(buffer, step.offset), step.result);
      if (step.bytes) {
        EXPECT_EQ(std::string(buffer, step.offset), std::string(step.bytes, step.offset));
      }
    } else {
      EXPECT_EQ(stream.Seek(step.offset, step.origin), step.result);
    }
    EXPECT_EQ(stream.Tell(), step.tell);
  }
  char byte;
  EXPECT_FALSE(stream.Read(nullptr, 1));
  EXPECT_TRUE(stream.Close());
  EXPECT_FALSE(stream.Read(&byte, 1));
  EXPECT_FALSE(stream.Open(folder / L"missing.bin"));
}

}  // namespace
