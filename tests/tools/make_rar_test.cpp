// tools/resources/make_rar.py: the archive the build writes from
// tests/tools/make_rar_input (and one file added under another name) reads
// back entry for entry, with folders, an empty file, spaces and names in
// Latin, Cyrillic and Japanese letters.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/archive/archive_helper_rar.h"
#include "core/archive/rar_reader.h"
#include "core/text.h"
#include "support/temp_folder.h"
#include "test_paths.h"
#include "update/archive/fixture.h"

using core::CArchiveHelperRar;
using core::CRarReader;

namespace {

struct Entry {
  const char* name;   // UTF-8; folders end with a backslash
  const char* bytes;  // null for a folder
};

// In the order make_rar.py writes them: sorted by path segments, each folder
// right before its contents.
const Entry kEntries[] = {
    {"Grüße.txt", "Grüße aus dem Archiv\n"},
    {"empty.txt", ""},
    {"extra\\", nullptr},
    {"extra\\Ünï name.txt", "Spaces in the name.\r\n"},
    {"read me.txt", "Spaces in the name.\r\n"},
    {"sub\\", nullptr},
    {"sub\\deeper\\", nullptr},
    {"sub\\deeper\\日本語.txt", "日本語のテキスト\n"},
    {"sub\\Привет.txt", "Привет\n"},
};

std::string Archive() { return test::ReadFileBytes(MAKE_RAR_TEST_ARCHIVE_PATH); }

TEST(MakeRar, ReaderGetsEveryEntryInOrder) {
  core::CRarReader reader;
  ASSERT_TRUE(reader.RarOpen(test::StreamOf(Archive())));
  EXPECT_EQ(static_cast<int32_t>(std::size(kEntries)), reader.entryCount);
  for (const Entry& expected : kEntries) {
    SCOPED_TRACE(expected.name);
    ASSERT_TRUE(reader.RarNext());
    EXPECT_EQ(expected.name, reader.currentName);
    EXPECT_EQ(core::Utf8ToWide(expected.name), reader.currentWideName);
    EXPECT_EQ(expected.bytes ? expected.bytes : "",
              std::string(reinterpret_cast<const char*>(reader.currentData.Data()),
                          reader.currentData.Size()));
  }
  ASSERT_TRUE(reader.RarNext());
  EXPECT_EQ("", reader.currentName);
}

TEST(MakeRar, ArchiveCacheKeepsTheFiles) {
  const std::string bytes = Archive();
  core::CArchiveHelperRar archive;
  ASSERT_TRUE(archive.Load(bytes.data(), bytes.size()));
  size_t files = 0;
  for (const Entry& expected : kEntries) {
    if (!expected.bytes) continue;
    ++files;
    std::vector<uint8_t> data;
    ASSERT_TRUE(archive.GetFile(expected.name, data)) << expected.name;
    EXPECT_EQ(expected.bytes, std::string(data.begin(), data.end())) << expected.name;
  }
  EXPECT_EQ(files, archive.files().size());
}

}  // namespace
