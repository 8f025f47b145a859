#include "update/archive/zip_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/text.h"
#include "support/guarded_block.h"
#include "support/mutate.h"
#include "update/archive/fixture.h"

using update::CZipFile;

namespace {

using test::Fixture;
using test::StreamOf;

// The contents make_zip_fixtures.sh put into the archives.
std::string Lines() {
  std::string text;
  char line[64];
  for (int i = 1; i <= 300; ++i) {
    std::snprintf(line, sizeof line, "line %d of the text\n", i);
    text += line;
  }
  return text;
}

struct Expected {
  const char* name;
  std::string bytes;
};

std::vector<Expected> PlainEntries() {
  return {{"readme.txt", "Hello from the archive\r\n"},
          {"data\\sub\\lines.txt", Lines()},
          {"data\\empty.bin", ""}};
}

int32_t ExtractTo(CZipFile& zip, int32_t index, std::string& out) {
  int64_t size = zip.GetEntrySize(index);
  if (size < 0) return -1;
  out.assign(static_cast<size_t>(size) + 1, '\0');  // never a null buffer
  int32_t result = zip.Extract(index, &out[0]);
  out.resize(static_cast<size_t>(size));
  return result;
}

TEST(ZipFile, ReadsStoredAndDeflatedEntriesUnderBackslashNames) {
  CZipFile zip;
  ASSERT_EQ(update::ZIP_OK, zip.Open(StreamOf(Fixture(L"plain.zip"))));
  std::vector<Expected> expected = PlainEntries();
  ASSERT_EQ(static_cast<int32_t>(expected.size()), zip.Count());
  for (const Expected& e : expected) {
    int32_t index = -1;
    ASSERT_EQ(update::ZIP_OK, zip.Find(e.name, &index)) << e.name;
    EXPECT_EQ(e.name, zip.GetEntryName(index));
    std::string bytes;
    ASSERT_EQ(update::ZIP_OK, ExtractTo(zip, index, bytes)) << e.name;
    EXPECT_EQ(e.bytes, bytes) << e.name;
  }
  int32_t index = 0;
  EXPECT_EQ(update::ZIP_NOT_FOUND, zip.Find("data/sub/lines.txt", &index));
  EXPECT_EQ(update::ZIP_NOT_FOUND, zip.Find("README.TXT", &index));
  EXPECT_EQ(update::ZIP_E_POINTER, zip.Find("readme.txt", nullptr));
}

TEST(ZipFile, ArgumentAndStateErrors) {
  CZipFile zip;
  int32_t index = 0;
  char byte;
  EXPECT_EQ(update::ZIP_E_INVALIDARG, zip.Open(nullptr));
  EXPECT_EQ(update::ZIP_E_NOT_OPEN, zip.Extract(0, &byte));
  EXPECT_EQ(-1, zip.GetEntrySize(0));
  EXPECT_EQ("", zip.GetEntryName(0));

  ASSERT_EQ(update::ZIP_OK, zip.Open(StreamOf(Fixture(L"plain.zip"))));
  EXPECT_EQ(update::ZIP_E_INVALIDARG, zip.Extract(3, &byte));
  EXPECT_EQ(update::ZIP_E_INVALIDARG, zip.Extract(-1, &byte));
  EXPECT_EQ(update::ZIP_E_POINTER, zip.Extract(0, nullptr));
  EXPECT_EQ(-1, zip.GetEntrySize(3));
  EXPECT_EQ("", zip.GetEntryName(-1));

  // An empty archive is only the end record: it opens, but holds nothing.
  std::string empty("PK\x05\x06", 4);
  empty.append(18, '\0');
  ASSERT_EQ(update::ZIP_OK, zip.Open(StreamOf(empty)));
  EXPECT_EQ(0, zip.Count());
  EXPECT_EQ(update::ZIP_E_NOT_OPEN, zip.Find("readme.txt", &index));
  EXPECT_EQ(update::ZIP_E_NOT_OPEN, zip.Extract(0, &byte));
}

TEST(ZipFile, RefusesWhatIsNotAPlainArchive) {
  std::string plain = Fixture(L"plain.zip");
  struct Case {
    const char* what;
    std::string bytes;
    int32_t result;
  } cases[] = {
      {"five-byte comment", Fixture(L"comment.zip"), update::ZIP_E_NOT_ARCHIVE},
      {"text", "this is not an archive at all", update::ZIP_E_NOT_ARCHIVE},
      {"shorter than an end record", "PK\x05\x06", update::ZIP_E_NOT_ARCHIVE},
      {"cut before the end", plain.substr(0, plain.size() - 1), update::ZIP_E_NOT_ARCHIVE},
      {"directory larger than the data",
       [&] {
         std::string s = plain;
         s[s.size() - 22 + 12] = '\xff';
         s[s.size() - 22 + 13] = '\xff';
         return s;
       }(),
       update::ZIP_E_CORRUPT},
      {"more entries than the directory holds",
       [&] {
         std::string s = plain;
         s[s.size() - 22 + 10] = 9;
         return s;
       }(),
       update::ZIP_E_CORRUPT},
  };
  for (const Case& c : cases) {
    CZipFile zip;
    EXPECT_EQ(c.result, zip.Open(StreamOf(c.bytes))) << c.what;
    EXPECT_EQ(0, zip.Count()) << c.what;
  }
}

TEST(ZipFile, UnknownMethodFailsOnlyItsEntry) {
  CZipFile zip;
  ASSERT_EQ(update::ZIP_OK, zip.Open(StreamOf(Fixture(L"method12.zip"))));
  for (const Expected& e : PlainEntries()) {
    int32_t index = -1;
    ASSERT_EQ(update::ZIP_OK, zip.Find(e.name, &index));
    std::string bytes;
    if (e.bytes == Lines()) {
      EXPECT_EQ(update::ZIP_E_METHOD, ExtractTo(zip, index, bytes));
    } else {
      ASSERT_EQ(update::ZIP_OK, ExtractTo(zip, index, bytes)) << e.name;
      EXPECT_EQ(e.bytes, bytes);
    }
  }
}

// Damage inside an entry's data or its local header fails that entry and
// never writes past the caller's buffer.
TEST(ZipFile, DamagedEntriesFailWithoutOverrun) {
  const std::string plain = Fixture(L"plain.zip");
  const size_t lines = plain.find("data/sub/lines.txt");  // its local header's name
  ASSERT_NE(std::string::npos, lines);
  const size_t header = lines - 30;
  struct Case {
    const char* what;
    size_t offset;
    char value;
  } cases[] = {
      {"local signature", header, 'X'},
      {"deflate data", lines + 18 + 40, '\x55'},
      {"compressed size grows", header + 19, '\x7f'},
      {"name length runs off", header + 27, '\x7f'},
  };
  for (const Case& c : cases) {
    std::string bytes = plain;
    bytes[c.offset] = static_cast<char>(bytes[c.offset] ^ c.value);
    CZipFile zip;
    ASSERT_EQ(update::ZIP_OK, zip.Open(StreamOf(bytes))) << c.what;
    int32_t index = -1;
    ASSERT_EQ(update::ZIP_OK, zip.Find("data\\sub\\lines.txt", &index));
    std::vector<char> out(static_cast<size_t>(zip.GetEntrySize(index)) + 64, '#');
    EXPECT_EQ(update::ZIP_E_CORRUPT, zip.Extract(index, out.data())) << c.what;
    for (size_t i = out.size() - 64; i < out.size(); ++i) ASSERT_EQ('#', out[i]) << c.what;
  }
}

}  // namespace

namespace {

// Thousands of damaged copies of every fixture: no crash, no access past
// the buffer of the declared size, and every result a known code.
TEST(ZipFile, DamagedCopiesNeverCrashOrOverrun) {
  test::XorShift random(20261211);
  const int32_t known[] = {update::ZIP_OK, update::ZIP_E_CORRUPT, update::ZIP_E_METHOD};
  const struct {
    const wchar_t* name;
    int leastOpened;  // copies that must still open, so the entries are reached
  } fixtures[] = {
      {L"plain.zip", 100},
      {L"method12.zip", 100},
      {L"comment.zip", 0},  // opens only when the damage happens to drop the comment
  };
  for (const auto& fixture : fixtures) {
    const std::string original = Fixture(fixture.name);
    int opened = 0;
    for (int i = 0; i < 3000; ++i) {
      const std::string bytes = test::Mutate(original, random);
      CZipFile zip;
      if (zip.Open(StreamOf(bytes)) != update::ZIP_OK) continue;
      ++opened;
      for (int32_t index = 0; index < zip.Count(); ++index) {
        const int64_t size = zip.GetEntrySize(index);
        ASSERT_GE(size, 0);
        // Stored and deflated entries cannot declare more than their data
        // can produce; a larger size belongs to a method that is never
        // unpacked, so not a byte of the buffer is touched.
        const bool unpackable = size <= static_cast<int64_t>(bytes.size()) * 1032 + 64;
        // Exactly the declared size, right before a no-access page.
        test::GuardedBlock out(unpackable ? static_cast<size_t>(size) : 0);
        ASSERT_NE(nullptr, out.data());
        const int32_t result = zip.Extract(index, out.data());
        ASSERT_NE(std::end(known), std::find(std::begin(known), std::end(known), result));
        if (!unpackable) {
          ASSERT_NE(update::ZIP_OK, result);
        }
      }
    }
    EXPECT_GE(opened, fixture.leastOpened) << "too few copies reach the entries";
  }
}

}  // namespace

namespace {

// Entries far larger than a block, stored and deflated, made by Python's
// zipfile: every block at most kChunkSize, together the entry; a sink that
// refuses stops the extraction.
TEST(ZipFile, ExtractsLargeEntriesInBlocks) {
  test::TempFolder folder;
  ASSERT_TRUE(test::MakeLargeZips(folder.Path()))
      << test::ReadFileBytes(folder / L"zips.log");
  const std::string big = test::ReadFileBytes(folder / L"big.bin");
  for (const wchar_t* name : {L"stored.zip", L"deflated.zip"}) {
    SCOPED_TRACE(core::WideToUtf8(name));
    CZipFile zip;
    ASSERT_EQ(update::ZIP_OK, zip.Open(StreamOf(test::ReadFileBytes(folder / name))));
    int32_t index = -1;
    ASSERT_EQ(update::ZIP_OK, zip.Find("big\\big.bin", &index));
    std::string joined;
    size_t blocks = 0;
    EXPECT_EQ(update::ZIP_OK, zip.ExtractTo(index, [&](const uint8_t* bytes, uint32_t length) {
      EXPECT_LE(length, CZipFile::kChunkSize);
      joined.append(reinterpret_cast<const char*>(bytes), length);
      ++blocks;
      return true;
    }));
    EXPECT_GT(blocks, 2u);
    EXPECT_TRUE(joined == big);
    std::string whole;
    EXPECT_EQ(update::ZIP_OK, ExtractTo(zip, index, whole));
    EXPECT_TRUE(whole == big);
    EXPECT_EQ(update::ZIP_E_ABORTED,
              zip.ExtractTo(index, [](const uint8_t*, uint32_t) { return false; }));
  }
}

}  // namespace
