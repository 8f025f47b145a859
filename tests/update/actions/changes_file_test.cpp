// "changes.dat": its reading with short and ragged files, its records, and
// a replacement that never leaves a torn file behind.
#include "update/actions/changes_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "support/temp_folder.h"

namespace {

using update::ChangesRecord;

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

TEST(ChangesFile, ShortFilesArePaddedAndRaggedEndsIgnored) {
  const struct {
    const char* what;
    std::string bytes;
    ChangesRecord expected;
  } cases[] = {
      {"empty", "", {0, 0, 0, 0}},
      {"three bytes", Bytes({1, 2, 3}), {0, 0, 0, 0}},
      {"one value", Bytes({1, 0, 0, 0}), {1, 0, 0, 0}},
      {"version only", Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}), {1, 2, 3, 4}},
      {"an id and two stray bytes",
       Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0x39, 0x30, 0, 0, 7, 7}),
       {1, 2, 3, 4, 12345}},
      {"little-endian and signed", Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0}), {-2, 256, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, update::ParseChangesRecord(c.bytes));
  }
  EXPECT_EQ(Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 5, 0, 0, 0}),
            update::ChangesRecordBytes({-2, 256, 5}));
}

TEST(ChangesFile, AMissingFileReadsAsNothingRecordedAndIsWrittenWhole) {
  test::TempFolder folder;
  ChangesRecord record = {9};
  ASSERT_TRUE(update::ReadChangesFile(folder.Path(), &record));
  EXPECT_EQ(ChangesRecord({0, 0, 0, 0}), record);
  EXPECT_FALSE(core::PathExists(folder / L"changes.dat"));  // reading creates nothing

  const ChangesRecord written = {1, 2, 3, 4, 17, 5};
  ASSERT_TRUE(update::WriteChangesFile(folder.Path(), written));
  EXPECT_EQ(update::ChangesRecordBytes(written), test::ReadFileBytes(folder / L"changes.dat"));
  ASSERT_TRUE(update::ReadChangesFile(folder.Path(), &record));
  EXPECT_EQ(written, record);
  EXPECT_FALSE(core::PathExists(folder / L"changes.dat.tmp"));
}

TEST(ChangesFile, AnIdIsRecordedOnceAndZeroNever) {
  test::TempFolder folder;
  ASSERT_TRUE(update::RecordAction(folder.Path(), 0));
  EXPECT_FALSE(core::PathExists(folder / L"changes.dat"));
  ASSERT_TRUE(update::RecordAction(folder.Path(), 7));
  ASSERT_TRUE(update::RecordAction(folder.Path(), 8));
  ASSERT_TRUE(update::RecordAction(folder.Path(), 7));
  ChangesRecord record;
  ASSERT_TRUE(update::ReadChangesFile(folder.Path(), &record));
  EXPECT_EQ(ChangesRecord({0, 0, 0, 0, 7, 8}), record);

  update::SetRecordedVersion({1, 2, 3, 4}, &record);
  EXPECT_EQ(ChangesRecord({1, 2, 3, 4, 7, 8}), record);
  EXPECT_TRUE(update::HasActionId(record, 8));
  EXPECT_FALSE(update::HasActionId(record, 3));  // a version part is no id
  EXPECT_FALSE(update::AddActionId(8, &record));
}

// The new record goes to a file beside the old one first; when that cannot
// be written, the old record stays as it was.
TEST(ChangesFile, TheOldRecordStaysWholeWhenTheNewOneCannotBeWritten) {
  test::TempFolder folder;
  const ChangesRecord old = {1, 2, 0, 0, 5};
  ASSERT_TRUE(update::WriteChangesFile(folder.Path(), old));
  ASSERT_TRUE(test::MakeFolder(folder / L"changes.dat.tmp"));  // the temporary file cannot be made

  EXPECT_FALSE(update::WriteChangesFile(folder.Path(), {1, 2, 0, 0, 5, 6, 7}));
  EXPECT_EQ(update::ChangesRecordBytes(old), test::ReadFileBytes(folder / L"changes.dat"));
}

// A record that is there but cannot be read must not be taken for an empty
// one: writing over it would forget what was applied.
TEST(ChangesFile, ALockedFileIsNotReadAsEmpty) {
  test::TempFolder folder;
  ASSERT_TRUE(update::WriteChangesFile(folder.Path(), {1, 0, 0, 0, 5}));
  core::CFileT<wchar_t> lock =
      core::OpenFile(folder / L"changes.dat", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_TRUE(lock.IsOpen());
  ChangesRecord record = {42};
  EXPECT_FALSE(update::ReadChangesFile(folder.Path(), &record));
  EXPECT_EQ(ChangesRecord({42}), record);
  EXPECT_FALSE(update::RecordAction(folder.Path(), 6));
  lock.Close();
  ASSERT_TRUE(update::ReadChangesFile(folder.Path(), &record));
  EXPECT_EQ(ChangesRecord({1, 0, 0, 0, 5}), record);
}

// Seeded damage of "changes.dat": every whole value of a damaged file is
// read, and recording an action writes exactly those values and the id.
TEST(ChangesFile, DamagedFilesKeepTheirWholeValuesWhenAnActionIsRecorded) {
  test::TempFolder folder;
  const std::wstring path = folder / update::kChangesFileName;
  const int32_t kId = 77;
  const std::vector<std::string> samples = {
      update::ChangesRecordBytes({1, 2, 3, 4, 10, 11, 12}),
      update::ChangesRecordBytes({0, 0, 0, 0}),
      update::ChangesRecordBytes({5, 0, 0, 7, kId, -1}),
  };
  test::RunDamageCampaign(
      "changes", samples, test::CampaignCount(300, 10000), 0xC4A5, [&](const std::string& bytes) {
        EXPECT_TRUE(test::WriteFileBytes(path, bytes));
        ChangesRecord record;
        EXPECT_TRUE(update::ReadChangesFile(folder.Path(), &record));
        EXPECT_EQ(update::ParseChangesRecord(bytes), record);
        EXPECT_GE(record.size(), update::kRecordVersionValues);
        update::AddActionId(kId, &record);
        EXPECT_TRUE(update::RecordAction(folder.Path(), kId));
        EXPECT_EQ(update::ChangesRecordBytes(record), test::ReadFileBytes(path));
        return true;  // every file is read: nothing is refused
      });
}

}  // namespace
