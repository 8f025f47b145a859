// The migrations of older product identities at start-up, against the
// prefix's real registry: the installation an older registry path lists is
// renamed by the renaming copy after its preferences moved; a portable one
// only takes the preferences over. And the renaming copy's command line and
// its copy in the temporary folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file.h"
#include "core/registry.h"
#include "logic/actions_fixture.h"
#include "logic/rename_copy.h"
#include "logic/temporary_copy.h"

namespace logic {
namespace {

// Registry paths of these tests alone, removed before and after each.
const wchar_t kOldRegPath[] = L"Software\\Talvex\\MigrationTestOld";
const wchar_t kOtherRegPath[] = L"Software\\Talvex\\MigrationTestOther";
const wchar_t kPrefs[] = L"\\preferences\\prefs.cs";

void DeleteTestKeys() {
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kOldRegPath);
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kOtherRegPath);
  ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Talvex");
}

class MigrationsTest : public ActionsTest {
 protected:
  MigrationsTest() { DeleteTestKeys(); }
  ~MigrationsTest() override { DeleteTestKeys(); }

  // The installation list of the old registry path holds folder in slot 3.
  void Register(const std::wstring& folder) {
    core::CRegKey slots;
    ASSERT_TRUE(slots.Create(HKEY_LOCAL_MACHINE, std::wstring(kOldRegPath) + L"\\Install"));
    ASSERT_TRUE(slots.WriteString(L"Directory", L"C:\\Elsewhere"));
    ASSERT_TRUE(slots.WriteString(L"Directory3", folder));
  }
  bool Check() {
    return actions.CheckMigrations(install, "TalvexNew", "Talvex Online", migrations);
  }

  const std::vector<core::Migration> migrations = {
      {"TalvexOther", "Talvex Other", "Software\\Talvex\\MigrationTestOther", "Play Other"},
      {"TalvexOld", "Talvex Old Game", "Software\\Talvex\\MigrationTestOld", "Play Old"}};
};

TEST_F(MigrationsTest, AnInstallationListedUnderAnOlderIdentityIsRenamed) {
  // Listed as the player's folder was typed: other case, forward slashes,
  // a trailing backslash.
  std::wstring listed = install + L"\\";
  ::CharUpperBuffW(&listed[0], static_cast<DWORD>(listed.size()));
  for (wchar_t& c : listed)
    if (c == L'\\') c = L'/';
  Register(listed);
  Put(std::wstring(L"TalvexOld") + kPrefs, "prefs");

  EXPECT_TRUE(Check());
  ASSERT_EQ(1u, renameCopy.started.size());
  EXPECT_EQ(L"/setlongname \"" + install + L"\" \"" + temp.Path() +
                L"\\Talvex Online\" \"TalvexOld\" \"Talvex Old Game\" "
                L"\"Software\\Talvex\\MigrationTestOld\" \"Play Old\" 0",
            renameCopy.started[0]);
  EXPECT_EQ("prefs", Content(std::wstring(L"TalvexNew") + kPrefs));
  EXPECT_FALSE(Exists(std::wstring(L"TalvexOld") + kPrefs));
}

TEST_F(MigrationsTest, AnUnlistedInstallationStaysAsItIs) {
  Register(install + L" 2");
  Put(std::wstring(L"TalvexOld") + kPrefs, "prefs");

  EXPECT_FALSE(Check());
  EXPECT_TRUE(renameCopy.started.empty());
  EXPECT_EQ("prefs", Content(std::wstring(L"TalvexOld") + kPrefs));
  EXPECT_FALSE(Exists(L"TalvexNew"));
}

TEST_F(MigrationsTest, APortableInstallationOnlyTakesThePreferencesOver) {
  Register(install);
  Put(L"guest.dat", "");
  Put(std::wstring(L"TalvexOld") + kPrefs, "old prefs");
  Put(std::wstring(L"TalvexNew") + kPrefs, "stale prefs");
  ::SetFileAttributesW(In(std::wstring(L"TalvexNew") + kPrefs).c_str(), FILE_ATTRIBUTE_READONLY);

  EXPECT_FALSE(Check());
  EXPECT_TRUE(renameCopy.started.empty());
  EXPECT_EQ("old prefs", Content(std::wstring(L"TalvexNew") + kPrefs));
  EXPECT_FALSE(Exists(std::wstring(L"TalvexOld") + kPrefs));
}

TEST_F(MigrationsTest, ARenamingCopyThatDoesNotStartLetsTheLauncherGoOn) {
  Register(install);
  renameCopy.starts = false;
  EXPECT_FALSE(Check());
  EXPECT_EQ(1u, renameCopy.started.size());
}

// The same short name in an older identity: its preferences are already
// where they belong and are not touched.
TEST_F(MigrationsTest, PreferencesUnderTheSameShortNameStay) {
  Register(install);
  Put(std::wstring(L"TalvexNew") + kPrefs, "prefs");
  EXPECT_TRUE(actions.CheckMigrations(
      install, "TalvexNew", "Talvex Online",
      {{"TalvexNew", "Talvex Old Game", "Software\\Talvex\\MigrationTestOld", ""}}));
  EXPECT_EQ("prefs", Content(std::wstring(L"TalvexNew") + kPrefs));
}

TEST(RenameCopy, TheCommandLineQuotesTheCopysPath) {
  EXPECT_EQ(L"\"C:\\Users\\P Q\\Temp\\RNM1A.exe\" /setlongname \"C:\\A\" \"C:\\B\" \"a\" \"A\" "
            L"\"\" \"\" 0",
            RenameCopyCommandLine(L"C:\\Users\\P Q\\Temp\\RNM1A.exe",
                                  L"/setlongname \"C:\\A\" \"C:\\B\" \"a\" \"A\" \"\" \"\" 0"));
}

TEST(RenameCopy, TheCopyIsTheRunningLauncherUnderAUniqueNameInTheTemporaryFolder) {
  TemporaryCopy made;
  ASSERT_TRUE(CopyLauncherToTemporaryFolder(L"RNM", &made));
  const std::wstring name = core::FileNameOf(made.copy);
  EXPECT_EQ(core::TemporaryFolder() + name, made.copy);
  EXPECT_EQ(L"RNM", name.substr(0, 3));
  EXPECT_EQ(WithExtension(made.placeholder, L".exe"), made.copy);
  EXPECT_TRUE(core::FileExists(made.placeholder));
  std::string copied, running;
  EXPECT_TRUE(core::ReadWholeFile(made.copy, copied));
  EXPECT_TRUE(core::ReadWholeFile(core::ModulePath(), running));
  EXPECT_TRUE(copied == running);
  ::DeleteFileW(made.copy.c_str());
  ::DeleteFileW(made.placeholder.c_str());
}

}  // namespace
}  // namespace logic
