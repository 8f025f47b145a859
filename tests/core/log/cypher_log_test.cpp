#include "core/log/cypher_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/campaign.h"
#include "support/damage.h"
#include "support/mutate.h"
#include "support/temp_folder.h"

namespace {

const std::string kKey = "request log key!";  // 16 bytes

uint32_t Le32(const std::string& s, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The chunk lengths of a file, walking from its start.
std::vector<uint32_t> ChunkLengths(const std::string& file) {
  std::vector<uint32_t> lengths;
  for (size_t at = 0; at + 8 <= file.size();) {
    EXPECT_EQ(0, std::memcmp(file.data() + at, "ZCL1", 4)) << at;
    lengths.push_back(Le32(file, at + 4));
    if (!lengths.back()) break;
    at += lengths.back();
  }
  return lengths;
}

// Text that does not compress away: words from a seeded generator.
std::string Noise(size_t size, uint64_t seed) {
  test::XorShift random(seed);
  std::string text;
  while (text.size() < size) text += "w" + std::to_string(random.Next()) + (random.Below(9) ? " " : "\r\n");
  text.resize(size);
  return text;
}

bool OpenLog(core::CCypherLog& log, const std::wstring& path, uint32_t bufferSize = 4096) {
  return log.OpenEncipheredWide(path.c_str(), kKey.data(), static_cast<uint32_t>(kKey.size()),
                                bufferSize);
}

TEST(CypherLog, EachOpeningAddsAChunkAndSealsTheLastOne) {
  test::TempFolder folder;
  const std::wstring path = folder / L"42.main.log";
  std::string written;
  for (int run = 0; run < 3; ++run) {
    core::CCypherLog log;
    ASSERT_TRUE(OpenLog(log, path));
    EXPECT_TRUE(log.IsEnciphered());
    const std::string text = "run " + std::to_string(run) + "\r\n" + Noise(3000 * run, run);
    ASSERT_TRUE(log.Write(text.data(), static_cast<uint32_t>(text.size())));
    written += text;
  }
  const std::string file = test::ReadFileBytes(path);
  std::vector<uint32_t> lengths = ChunkLengths(file);
  ASSERT_EQ(3u, lengths.size());
  EXPECT_EQ(0u, lengths[2]);
  EXPECT_EQ(file.size(), lengths[0] + lengths[1] + (file.size() - lengths[0] - lengths[1]));
  EXPECT_GT(lengths[0], 8u);
  EXPECT_GT(lengths[1], lengths[0]);
  // The sealed lengths are true: the third chunk starts where they say.
  EXPECT_EQ(0, std::memcmp(file.data() + lengths[0] + lengths[1], "ZCL1", 4));

  std::string text, error;
  ASSERT_TRUE(core::DecodeCypherLog(file, kKey, &text, &error)) << error;
  EXPECT_EQ(written, text);
  EXPECT_FALSE(core::DecodeCypherLog(file, "another key", &text, &error));
}

// Writes far larger than the buffers, many small ones, the block limit and
// a header: everything comes back byte for byte.
TEST(CypherLog, RoundTripsLargeSmallAndCutWrites) {
  test::TempFolder folder;
  const std::wstring path = folder / L"1.big.log";
  std::string expected;
  {
    core::CCypherLog log;
    ASSERT_TRUE(OpenLog(log, path, 64));
    const std::string big = Noise(300000, 7);
    ASSERT_TRUE(log.Write(big.data(), static_cast<uint32_t>(big.size())));
    expected += big;
    for (int i = 0; i < 500; ++i) {
      const std::string line = "line " + std::to_string(i) + "\r\n";
      ASSERT_TRUE(log.Write(line.data(), static_cast<uint32_t>(line.size())));
      expected += line;
    }
    log.SetMaxBlock(100);
    const std::string cut = Noise(150, 9);
    ASSERT_TRUE(log.Write(cut.data(), 150));
    expected += cut.substr(0, 100) + " ...block is too large...";
    log.SetMaxBlock(0);
    ASSERT_TRUE(log.WriteNumber(7));
    expected += "7\r\n";
  }
  std::string text, error;
  ASSERT_TRUE(core::DecodeCypherLog(test::ReadFileBytes(path), kKey, &text, &error)) << error;
  EXPECT_EQ(expected, text);
}

TEST(CypherLog, AForeignFileIsRotatedAwayAndNoKeyMeansPlain) {
  test::TempFolder folder;
  const std::wstring path = folder / L"7.x.log";
  ASSERT_TRUE(test::WriteFileBytes(path, "plain text of an older launcher\r\n"));
  {
    core::CCypherLog log;
    ASSERT_TRUE(OpenLog(log, path));
    ASSERT_TRUE(log.Write("new", 3));
  }
  EXPECT_EQ("plain text of an older launcher\r\n", test::ReadFileBytes(path + L".000"));
  std::string text, error;
  ASSERT_TRUE(core::DecodeCypherLog(test::ReadFileBytes(path), kKey, &text, &error)) << error;
  EXPECT_EQ("new", text);

  const std::wstring plainPath = folder / L"8.plain.log";
  core::CCypherLog plain;
  ASSERT_TRUE(plain.OpenEncipheredWide(plainPath.c_str(), nullptr, 0, 4096));
  EXPECT_FALSE(plain.IsEnciphered());
  ASSERT_TRUE(plain.Write("as is", 5));
  plain.Close();
  EXPECT_EQ("as is", test::ReadFileBytes(plainPath));
}

// A process that died with its log open leaves a chunk with length 0 and
// no padding block: the next opening seals it, and the reader gets all but
// the last few bytes the cipher still held.
TEST(CypherLog, UnfinishedChunkOfACrashIsSealedAndReadable) {
  test::TempFolder folder;
  const std::wstring path = folder / L"9.crash.log";
  {
    core::CCypherLog log;  // a run that wrote nothing: a padding block only
    ASSERT_TRUE(OpenLog(log, path));
  }
  const std::string before = Noise(2000, 11);
  {
    core::CCypherLog log;
    ASSERT_TRUE(OpenLog(log, path));
    ASSERT_TRUE(log.Write(before.data(), static_cast<uint32_t>(before.size())));
    log.Close();
  }
  std::string file = test::ReadFileBytes(path);
  file.resize(file.size() - 8);  // the padding block never written
  ASSERT_TRUE(test::WriteFileBytes(path, file));
  {
    core::CCypherLog log;
    ASSERT_TRUE(OpenLog(log, path));
    ASSERT_TRUE(log.Write("after", 5));
  }
  file = test::ReadFileBytes(path);
  std::vector<uint32_t> lengths = ChunkLengths(file);
  ASSERT_EQ(3u, lengths.size());
  EXPECT_EQ(16u, lengths[0]);
  std::string text, error;
  ASSERT_TRUE(core::DecodeCypherLog(file, kKey, &text, &error)) << error;
  ASSERT_GE(text.size(), before.size() - 16);
  EXPECT_EQ("after", text.substr(text.size() - 5));
  const std::string recovered = text.substr(0, text.size() - 5);
  EXPECT_EQ(before.substr(0, recovered.size()), recovered);
}

// A log of two runs as a launcher leaves it, sealed or cut off by a crash.
std::string TwoRunLog(bool crashed) {
  test::TempFolder folder;
  const std::wstring path = folder / L"1.two.log";
  for (int run = 0; run < 2; ++run) {
    core::CCypherLog log;
    if (!OpenLog(log, path)) return std::string();
    const std::string text = Noise(500 + 700 * run, 30 + run);
    log.Write(text.data(), static_cast<uint32_t>(text.size()));
  }
  const std::string file = test::ReadFileBytes(path);
  return crashed ? file.substr(0, file.size() - 8) : file;
}

// Seeded damage of the log an earlier run left: the next run opens it,
// seals or sets it aside, and what it writes decodes; the decoder reads
// damaged files without a crash.
TEST(CypherLog, DamagedEarlierLogsAreSealedOrSetAside) {
  const std::vector<std::string> samples = {TwoRunLog(false), TwoRunLog(true)};
  ASSERT_FALSE(samples[0].empty() || samples[1].empty());
  const test::DamageTally tally = test::RunDamageCampaign(
      "cypher_log", samples, test::CampaignCount(100, 10000), 0xC1F3E4,
      [](const std::string& bytes) {
        std::string text, error;
        const bool decoded = core::DecodeCypherLog(bytes, kKey, &text, &error);
        test::TempFolder folder;
        const std::wstring path = folder / L"2.damaged.log";
        EXPECT_TRUE(test::WriteFileBytes(path, bytes));
        {
          core::CCypherLog log;
          EXPECT_TRUE(OpenLog(log, path));
          EXPECT_TRUE(log.Write("new run", 7));
        }
        // The new run's chunk follows what was kept, or stands alone when
        // the damaged file was set aside whole.
        const std::string file = test::ReadFileBytes(path);
        const std::string aside = test::ReadFileBytes(path + L".000");
        const bool setAside = !aside.empty();
        if (setAside) {
          EXPECT_EQ(bytes, aside);
        } else {
          EXPECT_GE(file.size(), bytes.size());
        }
        const std::string fresh = setAside ? file : file.substr(std::min(bytes.size(), file.size()));
        text.clear();
        EXPECT_TRUE(core::DecodeCypherLog(fresh, kKey, &text, &error)) << error;
        EXPECT_EQ("new run", text);
        return decoded;
      });
  EXPECT_GT(tally.refused, 0);
}

}  // namespace
