#include "update/archive/zip_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/text.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "support/guarded_block.h"
#include "support/mutate.h"
#include "update/archive/fixture.h"
#include "update/archive/zip64_fixture.h"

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

// Opens count damaged copies of original and extracts every entry of those
// that open: no crash, no access past the buffer of the declared size, and
// every result a known code. The number of copies that opened.
int ExtractDamagedCopies(const std::string& original, test::XorShift& random, int count) {
  const int32_t known[] = {update::ZIP_OK, update::ZIP_E_CORRUPT, update::ZIP_E_METHOD};
  int opened = 0;
  for (int i = 0; i < count; ++i) {
    const std::string bytes = test::Mutate(original, random);
    CZipFile zip;
    if (zip.Open(StreamOf(bytes)) != update::ZIP_OK) continue;
    ++opened;
    for (int32_t index = 0; index < zip.Count(); ++index) {
      const int64_t size = zip.GetEntrySize(index);
      EXPECT_GE(size, 0);
      // Stored and deflated entries cannot declare more than their data
      // can produce; a larger size belongs to a method that is never
      // unpacked, so not a byte of the buffer is touched.
      const bool unpackable = size >= 0 && size <= static_cast<int64_t>(bytes.size()) * 1032 + 64;
      // Exactly the declared size, right before a no-access page.
      test::GuardedBlock out(unpackable ? static_cast<size_t>(size) : 0);
      if (!out.data()) {
        ADD_FAILURE() << "no memory for " << size << " bytes";
        return opened;
      }
      const int32_t result = zip.Extract(index, out.data());
      EXPECT_NE(std::end(known), std::find(std::begin(known), std::end(known), result));
      if (!unpackable) {
        EXPECT_NE(update::ZIP_OK, result);
      }
      if (::testing::Test::HasFailure()) return opened;
    }
  }
  return opened;
}

// Thousands of damaged copies of every fixture.
TEST(ZipFile, DamagedCopiesNeverCrashOrOverrun) {
  test::XorShift random(20261211);
  const struct {
    const wchar_t* name;
    int leastOpened;  // copies that must still open, so the entries are reached
  } fixtures[] = {
      {L"plain.zip", 100},
      {L"method12.zip", 100},
      {L"comment.zip", 0},  // opens only when the damage happens to drop the comment
  };
  const int kCopies = test::CampaignCount(3000, 4000);
  int refused = 0;
  for (const auto& fixture : fixtures) {
    const int opened = ExtractDamagedCopies(Fixture(fixture.name), random, kCopies);
    EXPECT_GE(opened, fixture.leastOpened) << "too few copies reach the entries";
    refused += kCopies - opened;
  }
  test::ReportDamage("zip", kCopies * static_cast<int>(std::size(fixtures)), refused);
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

namespace {

std::vector<test::Zip64Entry> SmallZip64Entries() {
  return {{"a.txt", "alpha\n"}, {"b/c.txt", "bravo charlie\n"}, {"z.bin", "", 70000}};
}

// Every entry of zip, by name, with its bytes.
std::vector<std::pair<std::string, std::string>> ReadAll(CZipFile& zip) {
  std::vector<std::pair<std::string, std::string>> all;
  for (int32_t index = 0; index < zip.Count(); ++index) {
    std::string bytes;
    EXPECT_EQ(update::ZIP_OK, ExtractTo(zip, index, bytes)) << zip.GetEntryName(index);
    all.emplace_back(zip.GetEntryName(index), bytes);
  }
  return all;
}

// The zip64 records as Python's zipfile and Info-ZIP write them: sizes and
// offsets from the zip64 extra fields, the directory from the zip64 end
// record its locator points at.
TEST(ZipFile, ReadsZip64RecordsAndExtraFields) {
  test::CZip64Builder archive(SmallZip64Entries());
  CZipFile zip;
  ASSERT_EQ(update::ZIP_OK, zip.Open(StreamOf(archive.Bytes())));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a.txt", "alpha\n"}, {"b\\c.txt", "bravo charlie\n"}, {"z.bin", std::string(70000, '\0')}};
  EXPECT_EQ(expected, ReadAll(zip));
  EXPECT_EQ(70000, zip.GetEntrySize(2));
}

// Each record that leads to the data, damaged on its own: the archive is
// refused (or the entry fails) rather than read from the wrong place.
TEST(ZipFile, RefusesInconsistentZip64Records) {
  test::CZip64Builder archive(SmallZip64Entries());
  const test::Zip64Layout& at = archive.layout;
  const uint64_t secondCentral = at.centralHeaders[1];
  struct Case {
    const char* what;
    uint64_t offset;
    char value;           // XORed into the byte
    int32_t openResult;
    int32_t entryResult;  // of the second entry, when the archive opens
  } cases[] = {
      {"locator points elsewhere", at.locator + 8, 1, update::ZIP_E_CORRUPT, 0},
      {"locator names a second disk", at.locator + 16, 2, update::ZIP_E_CORRUPT, 0},
      {"zip64 record size", at.zip64End + 4, 1, update::ZIP_E_CORRUPT, 0},
      {"zip64 record signature", at.zip64End, 1, update::ZIP_E_CORRUPT, 0},
      {"entries on this disk and in all differ", at.zip64End + 24, 1, update::ZIP_E_CORRUPT, 0},
      {"directory size", at.zip64End + 40, 1, update::ZIP_E_CORRUPT, 0},
      {"central zip64 block lacks the offset", secondCentral + 46 + 7 + 2, 24 ^ 16,
       update::ZIP_E_CORRUPT, 0},
      {"central zip64 block runs past the extra field", secondCentral + 46 + 7 + 3, 1,
       update::ZIP_E_CORRUPT, 0},
      {"central zip64 offset", secondCentral + 46 + 7 + 4 + 16, 1, update::ZIP_OK,
       update::ZIP_E_CORRUPT},
      {"central zip64 size", secondCentral + 46 + 7 + 4, 1, update::ZIP_E_CORRUPT, 0},
      {"local zip64 block lacks the sizes", at.localHeaders[1] + 30 + 7 + 2, 16 ^ 8,
       update::ZIP_OK, update::ZIP_E_CORRUPT},
      {"local zip64 compressed size", at.localHeaders[1] + 30 + 7 + 4 + 8, 1, update::ZIP_OK,
       update::ZIP_E_CORRUPT},
  };
  for (const Case& c : cases) {
    std::string bytes = archive.Bytes();
    bytes[c.offset] = static_cast<char>(bytes[c.offset] ^ c.value);
    CZipFile zip;
    ASSERT_EQ(c.openResult, zip.Open(StreamOf(bytes))) << c.what;
    if (c.openResult != update::ZIP_OK) continue;
    std::string out;
    EXPECT_EQ(c.entryResult, ExtractTo(zip, 1, out)) << c.what;
  }
}

// Writes zip64.zip (deflated), zip64-stored.zip and zip64-stream.zip (one
// entry "-" read from standard input, with a data descriptor) into folder
// with the system's zip forced to ZIP64 records (-fz), from the files
// "data/one.txt", "data/sub/two.bin" (200 KiB) and "data/empty.txt".
bool MakeZip64WithZipTool(const std::wstring& folder) {
  const char script[] =
      "import os, subprocess, sys\n"
      "os.chdir(sys.argv[1])\n"
      "os.makedirs('data/sub')\n"
      "open('data/one.txt', 'wb').write(b'one line\\n' * 50)\n"
      "open('data/sub/two.bin', 'wb').write(bytes(range(256)) * 800)\n"
      "open('data/empty.txt', 'wb').close()\n"
      "def zip(*args, **kw):\n"
      "    subprocess.run(['zip', '-q', '-X', '-fz'] + list(args), check=True, **kw)\n"
      "zip('-r', 'zip64.zip', 'data')\n"
      "zip('-0', '-r', 'zip64-stored.zip', 'data')\n"
      "zip('zip64-stream.zip', '-', input=b'from standard input\\n' * 40)\n";
  int code = -1;
  return test::RunNativeProgram(NATIVE_PYTHON_PATH, {"-B", "-c", script, test::UnixPath(folder)},
                                folder + L"\\zip.log", 60000, &code) &&
         code == 0;
}

std::string Two() {
  std::string two;
  for (int i = 0; i < 800; ++i)
    for (int b = 0; b < 256; ++b) two.push_back(static_cast<char>(b));
  return two;
}

std::string OneLines() {
  std::string one;
  for (int i = 0; i < 50; ++i) one += "one line\n";
  return one;
}

std::string FromInput() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "from standard input\n";
  return text;
}

TEST(ZipFile, ReadsZip64ArchivesOfTheZipTool) {
  test::TempFolder folder;
  ASSERT_TRUE(MakeZip64WithZipTool(folder.Path())) << test::ReadFileBytes(folder / L"zip.log");
  const std::string kStreamed = FromInput();
  struct Case {
    const wchar_t* name;
    std::vector<std::pair<std::string, std::string>> entries;  // those with data
  } cases[] = {
      {L"zip64.zip",
       {{"data\\one.txt", OneLines()}, {"data\\sub\\two.bin", Two()}, {"data\\empty.txt", ""}}},
      {L"zip64-stored.zip",
       {{"data\\one.txt", OneLines()}, {"data\\sub\\two.bin", Two()}, {"data\\empty.txt", ""}}},
      {L"zip64-stream.zip", {{"-", kStreamed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(core::WideToUtf8(c.name));
    const std::string bytes = test::ReadFileBytes(folder / c.name);
    // The tool did write the zip64 end record and its locator.
    ASSERT_NE(std::string::npos, bytes.find(std::string("PK\x06\x06", 4)));
    ASSERT_NE(std::string::npos, bytes.find(std::string("PK\x06\x07", 4)));
    CZipFile zip;
    ASSERT_EQ(update::ZIP_OK, zip.Open(StreamOf(bytes)));
    for (const auto& entry : c.entries) {
      int32_t index = -1;
      ASSERT_EQ(update::ZIP_OK, zip.Find(entry.first, &index)) << entry.first;
      std::string out;
      EXPECT_EQ(update::ZIP_OK, ExtractTo(zip, index, out)) << entry.first;
      EXPECT_TRUE(out == entry.second) << entry.first;
    }
  }
}

// The seeded damage test over ZIP64 archives: ours and the zip tool's.
TEST(ZipFile, DamagedZip64CopiesNeverCrashOrOverrun) {
  test::TempFolder folder;
  ASSERT_TRUE(MakeZip64WithZipTool(folder.Path())) << test::ReadFileBytes(folder / L"zip.log");
  test::XorShift random(20261213);
  const std::string originals[] = {
      test::CZip64Builder(SmallZip64Entries()).Bytes(),
      test::ReadFileBytes(folder / L"zip64.zip"),
      test::ReadFileBytes(folder / L"zip64-stored.zip"),
      test::ReadFileBytes(folder / L"zip64-stream.zip"),
  };
  const int kCopies = test::CampaignCount(2000, 2500);
  int refused = 0;
  for (const std::string& original : originals) {
    const int opened = ExtractDamagedCopies(original, random, kCopies);
    EXPECT_GE(opened, 50) << "too few copies reach the entries";
    refused += kCopies - opened;
  }
  test::ReportDamage("zip64", kCopies * static_cast<int>(std::size(originals)), refused);
}

}  // namespace
