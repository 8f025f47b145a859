#include "update/archive/file_read_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// Small reads come from the block read ahead, large ones straight from the
// file; in any order, across block edges and after seeks back, every read
// gives the file's bytes.
TEST(FileReadStream, ReadsAheadWithoutChangingWhatIsRead) {
  test::TempFolder folder;
  const std::wstring path = folder / L"data.bin";
  const uint32_t block = CFileReadStream::kReadAhead;
  std::string bytes(3 * block + 123, '\0');
  uint32_t x = 7;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  ASSERT_TRUE(test::WriteFileBytes(path, bytes));
  CFileReadStream stream;
  ASSERT_TRUE(stream.Open(path));
  const struct {
    int64_t at;
    int32_t length;
  } reads[] = {
      {0, 7},           {7, 100},         {block - 3, 10},  {block + 5, 30},
      {0, 16},          {10, 2 * block},  {20, 5},          {3 * block, 123},
      {3 * block + 100, 50},  // past the end: 23 bytes, then zeros
      {block / 2, static_cast<int32_t>(block)}, {block + 1, 1},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(std::to_string(r.at) + "+" + std::to_string(r.length));
    ASSERT_TRUE(stream.Seek(r.at, core::kSeekBegin));
    std::string out(static_cast<size_t>(r.length), 'x');
    ASSERT_TRUE(stream.Read(&out[0], r.length));
    std::string expected = bytes.substr(static_cast<size_t>(r.at), static_cast<size_t>(r.length));
    expected.resize(static_cast<size_t>(r.length), '\0');
    EXPECT_TRUE(out == expected);
    EXPECT_EQ(std::min<int64_t>(r.at + r.length, static_cast<int64_t>(bytes.size())),
              stream.Tell());
  }
}

}  // namespace
