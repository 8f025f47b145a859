// Seeded damage of the installation's record files: "addpkg.dat" and
// "applist.dat", truncated, byte-flipped and random. Nothing may crash; a
// file that is not whole records is refused, and what is read keeps to
// the fields a record holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/add_pkg.h"
#include "core/app_list.h"
#include "core/file.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "support/temp_folder.h"

namespace {

// Lays the name out as UTF-16 little-endian, low byte first, followed by zeros up to kRecordSize.
std::string AddPkgRecord(const std::wstring& name) {
  std::string record(core::CAddPkg::kRecordSize, '\0');
  for (size_t i = 0; i < name.size(); ++i) {
    record[2 * i] = static_cast<char>(name[i] & 0xFF);
    record[2 * i + 1] = static_cast<char>(name[i] >> 8);
  }
  return record;
}

TEST(RecordFilesDamage, DamagedAddPkgFilesGiveWholeNamesOrNone) {
  test::TempFolder folder;
  const std::wstring path = folder / L"addpkg.dat";
  const std::vector<std::string> samples = {
      AddPkgRecord(L"HD textures") + AddPkgRecord(L"Voices \u00e9\u0436") +
          AddPkgRecord(std::wstring(63, L'n')),
      AddPkgRecord(L"Music"),
  };
  // The callback returns true when the damaged file is read and false when it is refused;
  // BothOutcomes requires both results across the campaign.
  const test::DamageTally tally = test::RunDamageCampaign(
      "addpkg", samples, test::CampaignCount(300, 10000), 0xADD9, [&](const std::string& bytes) {
        EXPECT_TRUE(test::WriteFileBytes(path, bytes));
        core::CAddPkg pkg(path);
        // Load reports success even for a refused file; the refusal shows only as an empty Names.
        EXPECT_TRUE(pkg.Load());
        // A size that is not a whole number of records means a partial record, so no name may be
        // read at all.
        if (bytes.size() % core::CAddPkg::kRecordSize) {
          EXPECT_TRUE(pkg.Names().empty());
          return false;
        }
        // There is at most one name per record.
        EXPECT_LE(pkg.Names().size(), bytes.size() / core::CAddPkg::kRecordSize);
        for (const std::wstring& name : pkg.Names()) {
          EXPECT_LE(name.size(), size_t{core::CAddPkg::kMaxNameLength});
          // Names are taken up to their first zero, so none contains one.
          EXPECT_EQ(std::wstring::npos, name.find(L'\0'));
        }
        return true;
      });
  EXPECT_TRUE(tally.BothOutcomes());
}

// The records are copied byte for byte, which is the layout of the file itself.
std::string AppListBytes(const std::vector<core::AppListRecord>& records) {
  return std::string(reinterpret_cast<const char*>(records.data()),
                     records.size() * sizeof(core::AppListRecord));
}

TEST(RecordFilesDamage, DamagedAppListsAreReadAsRecordsOrRefusedAndRemoved) {
  test::TempFolder folder;
  const std::wstring path = folder / core::kAppListFileName;
  const std::vector<std::string> samples = {
      AppListBytes({core::MakeAppListRecord(L"", L"tool\\tool.exe"),
                    core::MakeAppListRecord(L"\u00c9diteur \u0436", L"editor\\edit.exe")}),
      AppListBytes({core::MakeAppListRecord(std::wstring(63, L'n'), std::wstring(260, L'e'))}),
  };
  const test::DamageTally tally = test::RunDamageCampaign(
      "applist", samples, test::CampaignCount(300, 10000), 0xA991, [&](const std::string& bytes) {
        EXPECT_TRUE(test::WriteFileBytes(path, bytes));
        // Starting with one element proves that a refusal empties the vector rather than leaving
        // it untouched.
        std::vector<core::AppListRecord> records(1);
        if (!core::ReadAppList(folder.Path(), &records)) {
          EXPECT_TRUE(records.empty());
          // A refused list file is also deleted.
          EXPECT_FALSE(core::FileExists(path));
          return false;
        }
        EXPECT_EQ(0u, bytes.size() % sizeof(core::AppListRecord));
        // An accepted file gives exactly one record per record-sized piece of its bytes.
        EXPECT_EQ(bytes.size() / sizeof(core::AppListRecord), records.size());
        for (const core::AppListRecord& record : records) {
          EXPECT_LE(core::RecordName(record).size(), 65u);
          EXPECT_LE(core::RecordExec(record).size(), 260u);
        }
        return true;
      });
  EXPECT_TRUE(tally.BothOutcomes());
}

}  // namespace
