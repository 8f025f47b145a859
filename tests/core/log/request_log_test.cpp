/*
 * Tests the request log: timestamps with a time zone and a server clock offset, header lines
 * padded with '=' to 90 columns and ending in that stamp, blocks cut at a size limit with a
 * marker, and rotation of the file into numbered copies. A subclass fixes Now so that every stamp
 * in a test is made from the same moment.
 */
#include "core/log/request_log.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

// A request log whose clock stands still at a known moment.
class FixedClockLog : public core::CLog {
 public:
  // Ends in 123 milliseconds, which the stamp tests trace through the offset.
  int64_t now = 1765465200123LL;  // a known moment with 123 milliseconds
 protected:
  int64_t Now() override { return now; }
};

TEST(RequestLog, ZoneAndOffsetTexts) {
  // bias is in seconds and has the opposite sign of the zone: -10800 shows as GMT+3. A nonzero
  // offset adds a bracket whose sign is the opposite of the offset: -90061000 ms is
  // 86400+3600+60+1 seconds and shows as "+1 d 1 h 1 m 1 s", and ±500 ms shows as "+0".
  struct Case {
    int64_t offsetMs;
    int32_t bias;
    const char* prefix;  // of the stamp, before the date
  } cases[] = {
      {0, 0, " ["},
      {0, -10800, " [GMT+3 "},
      {0, 3600, " [GMT-1 "},
      {0, -19800, " [GMT+5:30 "},
      {500, 0, " [+0]L S["},
      {-500, 0, " [+0]L S["},
      {-90061000, 0, " [+1 d 1 h 1 m 1 s]L S["},
      {90061000, -7200, " [-1 d 1 h 1 m 1 s]L S[GMT+2 "},
      {(365LL + 30 + 14) * 86400 * 1000, 0, " [-1 y 1 m 2 w]L S["},
  };
  for (const Case& c : cases) {
    core::CLogClock clock;
    clock.Set(c.offsetMs, c.bias);
    const std::string stamp = clock.Stamp(1765465200123LL);
    EXPECT_EQ(0u, stamp.find(c.prefix)) << stamp;
    // dd.mm.yyyy hh:mm:ss.mmm] after the prefix
    EXPECT_EQ(std::string(c.prefix).size() + 24, stamp.size()) << stamp;
    // The time shown is the server's: the offset moves the milliseconds too.
    const int ms = static_cast<int>(((123 + c.offsetMs) % 1000 + 1000) % 1000);
    // For example, an offset of -500 gives (123-500)%1000 = -377, then +1000 gives 623, so the
    // stamp ends ".623]".
    EXPECT_EQ("." + std::to_string(ms) + "]", stamp.substr(stamp.size() - 5)) << stamp;
  }
}

TEST(RequestLog, HeaderFillsTheLineWidthAndCutsLargeBlocks) {
  test::TempFolder folder;
  const std::wstring path = folder / L"sub folder\\1234.log";  // one missing level is made
  FixedClockLog log;
  ASSERT_TRUE(log.OpenWide(path.c_str()));
  // A bias of -10800 makes the headers below carry "[GMT+3 ".
  log.SetClock(0, -10800);
  ASSERT_TRUE(log.WriteHeader("GET /update.rxml"));
  ASSERT_TRUE(log.WriteHeader(nullptr));
  ASSERT_TRUE(log.WriteHeader(std::string(100, 'h').c_str()));
  log.SetMaxBlock(100);
  const std::string block(150, 'b');
  ASSERT_TRUE(log.Write(block.data(), 150));
  ASSERT_TRUE(log.WriteNumber(-42));
  ASSERT_TRUE(log.EndBlock());
  log.Close();

  const std::string text = test::ReadFileBytes(path);
  // The stamp is read back from the file, so the checks below compare the layout rather than the
  // date text.
  const std::string stamp = " [GMT+3 " + text.substr(text.find("[GMT+3 ") + 7, 24);
  const size_t first = text.find("\r\n");
  const std::string line1 = text.substr(0, first);
  EXPECT_EQ("GET /update.rxml =", line1.substr(0, 18));
  // The header is padded with '=' to exactly 90 characters, with the stamp at the end.
  EXPECT_EQ(90u, line1.size()) << line1;
  EXPECT_EQ(stamp, line1.substr(90 - stamp.size()));
  const size_t second = text.find("\r\n", first + 2);
  const std::string line2 = text.substr(first + 2, second - first - 2);
  // A null header gives a line of '=' and the stamp only.
  EXPECT_EQ(std::string(90 - stamp.size(), '=') + stamp, line2);
  const size_t third = text.find("\r\n", second + 2);
  // A 100-character header longer than the room still gets " ==" before the stamp, so this line
  // runs past 90 characters.
  EXPECT_EQ(std::string(100, 'h') + " ==" + stamp, text.substr(second + 2, third - second - 2));
  // The block is cut at 100 bytes and the marker added; WriteNumber writes -42 with a line end,
  // and EndBlock adds one more.
  EXPECT_EQ(std::string(100, 'b') + " ...block is too large...-42\r\n\r\n", text.substr(third + 2));
}

TEST(RequestLog, RotateMovesAsideOnlyAFileWithContent) {
  test::TempFolder folder;
  const std::wstring path = folder / L"r.log";
  core::CLog log;
  EXPECT_FALSE(log.Rotate());  // closed
  ASSERT_TRUE(log.OpenWide(path.c_str()));
  EXPECT_TRUE(log.Rotate());
  // Rotating an empty file sets nothing aside, so no .000 appears.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((path + L".000").c_str()));
  for (const char* text : {"one", "two"}) {
    ASSERT_TRUE(log.Write(text, 3));
    ASSERT_TRUE(log.Rotate());
  }
  ASSERT_TRUE(log.Write("three", 5));
  log.Close();
  // Rotations are numbered in order, .000 then .001, and the live file keeps the last text.
  EXPECT_EQ("one", test::ReadFileBytes(path + L".000"));
  EXPECT_EQ("two", test::ReadFileBytes(path + L".001"));
  EXPECT_EQ("three", test::ReadFileBytes(path));

  // Opening appends to what is there.
  ASSERT_TRUE(log.OpenWide(path.c_str()));
  ASSERT_TRUE(log.Write("!", 1));
  log.Close();
  EXPECT_EQ("three!", test::ReadFileBytes(path));
}

}  // namespace
