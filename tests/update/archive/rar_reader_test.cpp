/*
 * Tests the RAR reader and the helper built on it against the archives from make_rar_fixtures.sh.
 * CRarReader is reopened with RarOpen before each pass; RarNext then returns one entry with its
 * data, RarFind searches only forward from where the reader stands, and RarNextEntry reads only a
 * header, leaving the data to RarExtract in blocks. CArchiveHelperRar::Load fills a name-to-bytes
 * table that GetFile looks up after normalising the asked name, and singleton_ptr hands out one
 * shared helper. The damage tests patch header fields and recompute header CRCs so that later
 * checks are reached, then mutate eleven fixtures with a fixed seed.
 */
#include "core/archive/rar_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/archive/archive_helper_rar.h"
#include "core/archive/entry_name.h"
#include "core/crc32.h"
#include "core/text.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "support/mutate.h"
#include "update/archive/fixture.h"

using core::CArchiveHelperRar;
using core::CRarReader;
using core::singleton_ptr;

namespace {

using test::Fixture;
using test::StreamOf;

// The contents make_rar_fixtures.sh put into the archives.
std::string Lines(const char* format, int count) {
  // Builds count lines from a format with one %d, numbered from 1; Lines("deep %d\n", 2) gives
  // "deep 1\ndeep 2\n". The 64-byte buffer is enough for every format used here.
  std::string text;
  char line[64];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, format, i);
    text += line;
  }
  return text;
}

// All 256 byte values in order, so a stored entry with zeros and high bytes must come back
// unchanged.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

const std::string kReadme = "Hello from the RAR archive\r\n";

struct Entry {
  std::string name;
  std::string bytes;
};

struct ArchiveCase {
  const wchar_t* file;
  std::vector<Entry> entries;  // in archive order
};

// stored.rar and sfx.rar carry the same two entries, so the self-extracting copy must be found
// past its leading code. In folders.rar the folder entries come last and have empty data.
std::vector<ArchiveCase> ReadableArchives() {
  const std::vector<Entry> stored = {{"readme.txt", kReadme}, {"bytes.bin", AllBytes()}};
  return {
      {L"stored.rar", stored},
      {L"sfx.rar", stored},
      {L"compressed.rar",
       {{"lines.txt", Lines("line %d of the text\n", 300)}, {"readme.txt", kReadme}}},
      {L"solid.rar",
       {{"first.txt", Lines("first %d\n", 200)},
        {"second.txt", Lines("first %d\n", 200) + "and the second one ends here\n"},
        {"third.txt", Lines("third %d of three\n", 100)}}},
      {L"folders.rar",
       {{"readme.txt", kReadme},
        {"docs\\empty.txt", ""},
        {"docs\\sub\\deep.txt", Lines("deep %d\n", 50)},
        {"docs\\guide.txt", "The guide.\r\n"},
        {"docs\\sub\\", ""},
        {"docs\\", ""}}},
      {L"names.rar",
       {{"Grüße.txt", "Grüße aus dem Archiv\n"}, {"Привет.txt", "Привет\n"}}},
  };
}

// Copies the reader's buffer into a string, so expected text can be compared with EXPECT_EQ.
std::string DataOf(const core::CBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

TEST(RarReader, ReadsEveryEntryOfEachFixture) {
  for (const ArchiveCase& archive : ReadableArchives()) {
    SCOPED_TRACE(core::WideToUtf8(archive.file));
    core::CRarReader reader;
    ASSERT_TRUE(reader.RarOpen(StreamOf(Fixture(archive.file))));
    EXPECT_EQ(static_cast<int32_t>(archive.entries.size()), reader.entryCount);
    for (const Entry& expected : archive.entries) {
      ASSERT_TRUE(reader.RarNext());
      EXPECT_EQ(expected.name, reader.currentName);
      EXPECT_EQ(core::Utf8ToWide(expected.name), reader.currentWideName);
      EXPECT_EQ(expected.bytes, DataOf(reader.currentData));
    }
    // Past the last entry RarNext still succeeds but gives an empty name and no data, and calling
    // it again keeps that state rather than failing.
    for (int again = 0; again < 2; ++again) {
      EXPECT_TRUE(reader.RarNext());
      EXPECT_EQ("", reader.currentName);
      EXPECT_EQ(0u, reader.currentData.Size());
    }
  }
}

TEST(RarReader, FindsOnlyLaterEntriesOfASolidArchive) {
  const std::string solid = Fixture(L"solid.rar");
  core::CRarReader reader;
  ASSERT_TRUE(reader.RarOpen(StreamOf(solid)));
  // Finding third.txt unpacks the entries before it on the way, which a solid archive needs.
  const core::CBuffer* third = reader.RarFind("third.txt");
  ASSERT_NE(nullptr, third);
  EXPECT_EQ(Lines("third %d of three\n", 100), DataOf(*third));
  EXPECT_EQ(nullptr, reader.RarFind("first.txt"));  // already passed

  // Each lookup reopens the archive, since a failed search reads to the end. The names show that
  // matching is case-sensitive and a leading backslash is not stripped.
  for (const char* absent : {"absent.txt", "THIRD.TXT", "\\third.txt"}) {
    SCOPED_TRACE(absent);
    ASSERT_TRUE(reader.RarOpen(StreamOf(solid)));
    EXPECT_EQ(nullptr, reader.RarFind(absent));
  }
}

TEST(RarReader, DamagedDataFailsItsEntryAndTheLoad) {
  const std::string corrupt = Fixture(L"corrupt.rar");
  core::CRarReader reader;
  ASSERT_TRUE(reader.RarOpen(StreamOf(corrupt)));
  EXPECT_EQ(3, reader.entryCount);
  ASSERT_TRUE(reader.RarNext());
  EXPECT_EQ(kReadme, DataOf(reader.currentData));
  EXPECT_FALSE(reader.RarNext());  // lines.txt: CRC mismatch
  EXPECT_EQ("", reader.currentName);
  EXPECT_FALSE(reader.RarNext());  // and nothing after it

  // Load fails on the damaged entry but keeps what it read before it, so readme.txt is still
  // there.
  core::CArchiveHelperRar helper;
  EXPECT_FALSE(helper.Load(corrupt.data(), corrupt.size()));
  ASSERT_EQ(1u, helper.files().size());
  EXPECT_EQ(kReadme, std::string(helper.files().at("readme.txt").begin(),
                                 helper.files().at("readme.txt").end()));
}

TEST(RarReader, RefusesWhatItDoesNotRead) {
  core::CRarReader reader;
  EXPECT_FALSE(reader.RarOpen(nullptr));
  const std::string stored = Fixture(L"stored.rar");
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"empty", ""},
      {"text", "This is not an archive at all, just some words."},
      {"marker only", stored.substr(0, 7)},
      {"RAR 5", Fixture(L"rar5.rar")},
      {"encrypted headers", Fixture(L"hidden.rar")},
      {"volume", Fixture(L"volume.rar")},
  };
  // Each refused input must also leave the reader without an entry and the helper with an empty
  // table.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(reader.RarOpen(StreamOf(c.bytes)));
    EXPECT_FALSE(reader.RarNext());
    core::CArchiveHelperRar helper;
    EXPECT_FALSE(helper.Load(c.bytes.data(), c.bytes.size()));
    EXPECT_TRUE(helper.files().empty());
  }
  // Readable headers, encrypted data: the entry is refused.
  ASSERT_TRUE(reader.RarOpen(StreamOf(Fixture(L"encrypted.rar"))));
  EXPECT_FALSE(reader.RarNext());
  core::CArchiveHelperRar helper;
  // A null pointer and a zero length are refused before any reading.
  EXPECT_FALSE(helper.Load(nullptr, 10));
  EXPECT_FALSE(helper.Load(stored.data(), 0));
}

// stored.rar with a field of its first file header replaced (and the header
// CRC made right again): sizes that do not fit the data must fail the entry.
TEST(RarReader, DeclaredSizesThatDoNotFitFail) {
  const std::string stored = Fixture(L"stored.rar");
  // The check on the byte after the two CRC bytes confirms the offset lands on the expected header
  // before it is patched.
  const size_t header = 7 + 13;  // after the marker and the main header
  ASSERT_EQ('\x74', stored[header + 2]);
  const struct {
    const char* what;
    size_t field;  // offset in the header
    uint32_t value;
  } cases[] = {
      {"unpacked 4 GiB", 11, 0xFFFFFFF0u},
      {"unpacked 1 GiB - 1", 11, 0x3FFFFFFFu},
      {"unpacked 27 of 28", 11, 27},
      {"packed 4 GiB", 7, 0xFFFFFFF0u},
      {"packed 27 of 28", 7, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = stored;
    // Writes the value little-endian into the chosen field; 27 against 28 is one byte short of the
    // real size.
    for (int i = 0; i < 4; ++i) bytes[header + c.field + i] = static_cast<char>(c.value >> (8 * i));
    // The header's own length sits at offsets 5 and 6. The CRC-32 covers the header from offset 2,
    // and only its low 16 bits are written back into offsets 0 and 1.
    uint16_t size = static_cast<uint8_t>(bytes[header + 5]) |
                    static_cast<uint16_t>(static_cast<uint8_t>(bytes[header + 6]) << 8);
    uint32_t crc = Crc32(bytes.data() + header + 2, size - 2u);
    bytes[header] = static_cast<char>(crc);
    bytes[header + 1] = static_cast<char>(crc >> 8);
    core::CRarReader reader;
    ASSERT_TRUE(reader.RarOpen(StreamOf(bytes)));
    EXPECT_FALSE(reader.RarNext());
  }
}

TEST(ArchiveHelperRar, StoresFilesButNotFolders) {
  const std::string folders = Fixture(L"folders.rar");
  core::CArchiveHelperRar helper;
  ASSERT_TRUE(helper.Load(folders.data(), folders.size()));
  std::vector<std::string> names;
  // files() comes out sorted by name, not in archive order, and the folder entries "docs\\" and
  // "docs\\sub\\" are left out.
  for (const auto& file : helper.files()) names.push_back(file.first);
  EXPECT_EQ((std::vector<std::string>{"docs\\empty.txt", "docs\\guide.txt", "docs\\sub\\deep.txt",
                                      "readme.txt"}),
            names);

  const struct {
    const char* asked;
    const char* bytes;  // null: not found
  } lookups[] = {
      {"readme.txt", "Hello from the RAR archive\r\n"},
      {"\\readme.txt", "Hello from the RAR archive\r\n"},
      {"docs\\..\\readme.txt", "Hello from the RAR archive\r\n"},
      {"..\\..\\readme.txt", "Hello from the RAR archive\r\n"},
      {"docs\\sub\\..\\guide.txt", "The guide.\r\n"},
      {"docs\\empty.txt", ""},
      {"docs", nullptr},
      {"docs\\", nullptr},
      {"README.TXT", nullptr},
      {"docs/guide.txt", nullptr},
      {"", nullptr},
      {"\\", nullptr},
      {"..", nullptr},
  };
  // block and length carry over between lookups: a successful GetFile replaces the block, a failed
  // one leaves it as it was, and the last block is the caller's to delete[].
  uint8_t* block = nullptr;
  uint32_t length = 0;
  // Asked names are normalised first, so "..\\..\\readme.txt" climbs no higher than the root and
  // finds readme.txt. Matching is case-sensitive and "/" is not a separator.
  for (const auto& lookup : lookups) {
    SCOPED_TRACE(lookup.asked);
    std::vector<uint8_t> copy;
    uint8_t* before = block;
    if (!lookup.bytes) {
      EXPECT_FALSE(helper.GetFile(lookup.asked, &block, &length));
      EXPECT_EQ(before, block);
      EXPECT_FALSE(helper.GetFile(lookup.asked, copy));
      continue;
    }
    ASSERT_TRUE(helper.GetFile(lookup.asked, &block, &length));  // frees the previous block
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(lookup.bytes, std::string(reinterpret_cast<char*>(block), length));
    ASSERT_TRUE(helper.GetFile(lookup.asked, copy));
    EXPECT_EQ(lookup.bytes, std::string(copy.begin(), copy.end()));
  }
  delete[] block;

  // A second load replaces everything.
  const std::string stored = Fixture(L"stored.rar");
  // Loading stored.rar drops the four files of folders.rar and leaves its two.
  ASSERT_TRUE(helper.Load(stored.data(), stored.size()));
  EXPECT_EQ(2u, helper.files().size());
  EXPECT_EQ(AllBytes(), std::string(helper.files().at("bytes.bin").begin(),
                                    helper.files().at("bytes.bin").end()));
}

TEST(ArchiveHelperRar, NormalisesNames) {
  const struct {
    const char* name;
    const char* normal;
  } cases[] = {
      {"config.xml", "config.xml"},
      {"\\config.xml", "config.xml"},
      {"\\\\config.xml", "config.xml"},
      {"folder\\..\\config.xml", "config.xml"},
      {"a\\b\\..\\..\\c", "c"},
      {"a\\b\\..\\c", "a\\c"},
      {"..\\..\\x", "x"},
      {"a\\..\\..\\x", "x"},
      {"a\\b\\", "a\\b\\"},
      {"a..b\\..c", "a..b\\..c"},
      {"x\\..", ""},
      {"..", ""},
      {"\\", ""},
      {"\\..\\", ""},
      {"", ""},
  };
  // A ".." removes the part before it, and one above the root is dropped: "a\\b\\..\\c" becomes
  // "a\\c", and "a\\..\\..\\x" becomes "x". Leading backslashes go, a trailing one stays, and dots
  // inside a part are kept.
  for (const auto& c : cases) {
    EXPECT_EQ(c.normal, core::CArchiveHelperRar::NormaliseName(c.name)) << c.name;
  }
}

TEST(ArchiveHelperRar, ReferencesShareOneHelperAndTheLastFreesIt) {
  const std::string stored = Fixture(L"stored.rar");
  {
    // A default-constructed singleton_ptr already holds the helper.
    core::singleton_ptr<core::CArchiveHelperRar> first;
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->Load(stored.data(), stored.size()));
    {
      core::singleton_ptr<core::CArchiveHelperRar> second;
      core::singleton_ptr<core::CArchiveHelperRar> copy(second);
      EXPECT_EQ(first.get(), second.get());
      EXPECT_EQ(first.get(), copy.get());
      std::vector<uint8_t> bytes;
      EXPECT_TRUE(copy->GetFile("readme.txt", bytes));
    }
    EXPECT_EQ(2u, first->files().size());  // the other references are gone, not the helper
  }
  // With every reference gone the helper was freed, so this one holds a new, empty helper.
  core::singleton_ptr<core::CArchiveHelperRar> fresh;
  EXPECT_TRUE(fresh->files().empty());
}

TEST(EntryName, IsUnsafeEntryName) {
  const struct {
    const char* name;
    bool unsafe;
  } cases[] = {
      {"a", false},
      {"a\\b", false},
      {"a/b", false},
      {"a..b", false},
      {"..a\\b..", false},
      {"a\\..\\b", false},
      {".\\a", false},
      {"folder\\", false},
      {"", true},
      {".", true},
      {"a\\..", true},
      {"..", true},
      {"..\\a", true},
      {"../a", true},
      {"a\\..\\..\\b", true},
      {"a/../../b", true},
      {"\\a", true},
      {"/a", true},
      {"\\\\server\\share\\a", true},
      {"C:\\a", true},
      {"C:a", true},
      {"a:stream", true},
      {"a\\...\\b", true},
      {"a\\.. \\b", true},
  };
  // A ".." is unsafe only if it climbs out: "a\\..\\b" stays inside, "a\\..\\..\\b" does not.
  // Empty names, ".", rooted, UNC and drive paths, any colon, and parts such as "..." or ".. " are
  // refused with either slash.
  for (const auto& c : cases) {
    EXPECT_EQ(c.unsafe, core::IsUnsafeEntryName(c.name)) << c.name;
  }
}

// Reads width bytes little-endian: 0x34 then 0x12 with width 2 give 0x1234.
uint32_t Le(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Makes the CRC of every RAR 1.5 header after the marker right again, so
// damage inside headers reaches the checks behind the CRC check.
void ResealHeaders(std::string& bytes) {
  size_t at = bytes.find(std::string("Rar!\x1a\x07\x00", 7));
  if (at == std::string::npos) return;
  // Eleven bytes are needed to read the length of data after a header.
  for (at += 7; at + 11 <= bytes.size();) {
    uint32_t size = Le(bytes, at + 5, 2);
    // Lengths under 7 would make size - 2 wrap and could stop the walk from moving on, so the walk
    // ends there, as it does on a header running past the end.
    if (size < 7 || at + size > bytes.size()) return;
    uint32_t crc = Crc32(bytes.data() + at + 2, size - 2);
    bytes[at] = static_cast<char>(crc);
    bytes[at + 1] = static_cast<char>(crc >> 8);
    // When bit 0x8000 of the flags word is set, the four bytes at offset 7 give the length of data
    // to skip. The sum is 64-bit so it cannot wrap.
    uint64_t next = at + size + ((Le(bytes, at + 3, 2) & 0x8000) ? Le(bytes, at + 7, 4) : 0);
    if (next > bytes.size()) return;
    at = static_cast<size_t>(next);
  }
}

// Damaged copies of every fixture, always the same ones (fixed seed), every
// second one with its header CRCs made right, read through both interfaces:
// no crash, no hang, no exception.
TEST(RarReader, SurvivesDamagedCopies) {
  const wchar_t* files[] = {L"stored.rar",  L"sfx.rar",   L"compressed.rar", L"solid.rar",
                            L"folders.rar", L"names.rar", L"corrupt.rar",    L"encrypted.rar",
                            L"hidden.rar",  L"volume.rar", L"rar5.rar"};
  const int kCopiesPerFixture = test::CampaignCount(2000, 4000);
  // A fixed seed gives the same damaged copies on every run, so a failure can be reproduced.
  test::XorShift random(20260102);
  int opened = 0;
  int readToTheEnd = 0;
  for (const wchar_t* file : files) {
    const std::string original = Fixture(file);
    ASSERT_FALSE(original.empty());
    for (int i = 0; i < kCopiesPerFixture; ++i) {
      std::string copy = test::Mutate(original, random);
      // Odd-numbered copies get their header CRCs fixed, so their damage reaches checks past the
      // CRC.
      if (i % 2) ResealHeaders(copy);
      core::CArchiveHelperRar helper;
      // Only a crash, hang or exception matters here, so the result is not checked.
      helper.Load(copy.data(), copy.size());

      core::CRarReader reader;
      if (!reader.RarOpen(StreamOf(copy))) continue;
      ++opened;
      // Every header is at least 7 bytes, so more entries than that would have to be counted from
      // data that is not there.
      EXPECT_LE(reader.entryCount, static_cast<int32_t>(copy.size() / 7));
      // The bound of entryCount + 1 calls stops a reader that never reports the end.
      for (int n = 0; n <= reader.entryCount + 1 && reader.RarNext(); ++n) {
        if (reader.currentName.empty()) {
          ++readToTheEnd;
          break;
        }
      }
    }
  }
  const int cases = kCopiesPerFixture * static_cast<int>(std::size(files));
  test::ReportDamage("rar", cases, cases - opened);
  // The damage is varied: some copies open, some of those read through.
  EXPECT_GT(opened, 0);
  EXPECT_GT(readToTheEnd, 0);
}

}  // namespace

namespace {

// The unpacked data in blocks: each one at most the 4 MiB window, the CRC
// checked after the last; whole-entry reading of the same archive agrees.
TEST(RarReader, ExtractsLargeEntriesInBlocks) {
  const std::string large = Fixture(L"large.rar");
  const std::string content = test::LargeRarContent();
  core::CRarReader reader;
  ASSERT_TRUE(reader.RarOpen(StreamOf(large)));
  // RarNextEntry reads only the header: the name and currentSize are set, currentData stays empty.
  ASSERT_TRUE(reader.RarNextEntry());
  EXPECT_EQ("big\\large.bin", reader.currentName);
  EXPECT_EQ(static_cast<int64_t>(content.size()), reader.currentSize);
  EXPECT_EQ(0u, reader.currentData.Size());
  std::string joined;
  size_t blocks = 0;
  ASSERT_TRUE(reader.RarExtract([&](const uint8_t* bytes, uint32_t length) {
    EXPECT_LE(length, 0x400000u);
    joined.append(reinterpret_cast<const char*>(bytes), length);
    ++blocks;
    return true;
  }));
  // The content is 2404 × (8 + 4088) = 9,846,784 bytes, more than two 4 MiB blocks of 4,194,304,
  // so at least three blocks arrive.
  EXPECT_GT(blocks, 2u);
  // EXPECT_TRUE keeps a failure from printing two strings of almost ten million bytes.
  EXPECT_TRUE(joined == content);
  ASSERT_TRUE(reader.RarNext());
  EXPECT_EQ("after.txt", reader.currentName);
  EXPECT_EQ(test::kLargeRarAfter, DataOf(reader.currentData));
  // After the last entry RarNextEntry reports the end with an empty name, as RarNext does.
  ASSERT_TRUE(reader.RarNextEntry());
  EXPECT_EQ("", reader.currentName);

  // Reopening starts over, and RarNext returns the whole large entry in currentData.
  ASSERT_TRUE(reader.RarOpen(StreamOf(large)));
  ASSERT_TRUE(reader.RarNext());
  EXPECT_TRUE(DataOf(reader.currentData) == content);

  // A sink that refuses stops the entry and the archive.
  ASSERT_TRUE(reader.RarOpen(StreamOf(large)));
  ASSERT_TRUE(reader.RarNextEntry());
  EXPECT_FALSE(reader.RarExtract([](const uint8_t*, uint32_t) { return false; }));
  EXPECT_FALSE(reader.RarNextEntry());
}

// Entries whose data is not asked for are still unpacked, as a solid
// archive's later entries build on them.
TEST(RarReader, SkippedEntriesOfASolidArchiveAreUnpackedOnTheWay) {
  core::CRarReader reader;
  ASSERT_TRUE(reader.RarOpen(StreamOf(Fixture(L"solid.rar"))));
  // Stepping over first.txt and second.txt with RarNextEntry still unpacks them, or third.txt
  // could not be rebuilt.
  ASSERT_TRUE(reader.RarNextEntry());
  EXPECT_EQ("first.txt", reader.currentName);
  ASSERT_TRUE(reader.RarNextEntry());
  EXPECT_EQ("second.txt", reader.currentName);
  ASSERT_TRUE(reader.RarNext());
  EXPECT_EQ("third.txt", reader.currentName);
  EXPECT_EQ(Lines("third %d of three\n", 100), DataOf(reader.currentData));
}

}  // namespace
