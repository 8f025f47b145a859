// "applist.dat": the records as the launcher writes them, read back by the
// one reader the update engine and the assistant share, and files that are
// not whole records.
#include "core/app_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "support/temp_folder.h"

namespace {

std::string Bytes(const std::vector<core::AppListRecord>& records) {
  return std::string(reinterpret_cast<const char*>(records.data()),
                     records.size() * sizeof(core::AppListRecord));
}

TEST(AppList, RecordsReadBackAsWritten) {
  test::TempFolder folder;
  const std::wstring longestExec(260, L'e');  // fills the field, no terminator
  const std::vector<core::AppListRecord> written = {
      core::MakeAppListRecord(L"", L"tool\\tool.exe"),
      core::MakeAppListRecord(L"\u00c9diteur \u0436", L"editor\\edit.exe"),
      core::MakeAppListRecord(std::wstring(63, L'n'), longestExec),
      core::MakeAppListRecord(std::wstring(64, L'n'), std::wstring(261, L'e'))};
  ASSERT_EQ(652u * 4, Bytes(written).size());
  ASSERT_TRUE(test::WriteFileBytes(folder / L"applist.dat", Bytes(written)));

  std::vector<core::AppListRecord> read;
  ASSERT_TRUE(core::ReadAppList(folder.Path(), &read));
  ASSERT_EQ(4u, read.size());
  EXPECT_EQ(L"", core::RecordName(read[0]));
  EXPECT_EQ(L"tool\\tool.exe", core::RecordExec(read[0]));
  EXPECT_EQ(L"\u00c9diteur \u0436", core::RecordName(read[1]));
  EXPECT_EQ(std::wstring(63, L'n'), core::RecordName(read[2]));
  EXPECT_EQ(longestExec, core::RecordExec(read[2]));
  // Too long for a record: stored empty, never cut.
  EXPECT_EQ(L"", core::RecordName(read[3]));
  EXPECT_EQ(L"", core::RecordExec(read[3]));
}

TEST(AppList, AMissingFileIsAnEmptyList) {
  test::TempFolder folder;
  std::vector<core::AppListRecord> read = {core::MakeAppListRecord(L"stale", L"stale.exe")};
  EXPECT_TRUE(core::ReadAppList(folder.Path(), &read));
  EXPECT_TRUE(read.empty());
}

// A file that is not a whole number of records is damaged: it is read as
// a failure and deleted, read-only or not.
TEST(AppList, ADamagedFileIsAFailureAndGoes) {
  const std::string whole = Bytes({core::MakeAppListRecord(L"In", L"extra\\in.exe"),
                                   core::MakeAppListRecord(L"Two", L"two.exe")});
  const struct {
    const char* name;
    std::string bytes;
    bool readOnly;
  } cases[] = {{"cut in its last record", whole.substr(0, whole.size() - 1), false},
               {"one byte", "x", false},
               {"a record and a half", whole.substr(0, 652 + 326), true}};
  for (const auto& damaged : cases) {
    SCOPED_TRACE(damaged.name);
    test::TempFolder folder;
    const std::wstring path = folder / L"applist.dat";
    ASSERT_TRUE(test::WriteFileBytes(path, damaged.bytes));
    if (damaged.readOnly) {
      ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    std::vector<core::AppListRecord> read;
    EXPECT_FALSE(core::ReadAppList(folder.Path(), &read));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(core::FileExists(path));
  }
}

}  // namespace
