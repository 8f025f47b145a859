// The post-update actions of a launcher's configuration as a player meets
// them: the branded launcher that carries them updates a portable
// installation (or installs one) from the stand-in distributor server, and
// afterwards the installation's files, its "changes.dat" and the client
// the launcher started tell which actions applied. The stand-in client
// carries a file version, which each update records.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/text.h"
#include "e2e/rename_fixture.h"
#include "skin/form/control_ids.h"
#include "support/launcher_run.h"
#include "support/process.h"

namespace e2e {
namespace {

using update::ChangesRecord;

const std::string kRange = "verStart=\"1.2\" verEnd=\"1.2.5\"";
const char kPut[] = "put by the test";
const char kRenamingLine[] = "Command line to run the renaming";

std::string Rename(int id, const std::string& name, const std::string& toName,
                   const std::string& bounds = "") {
  return "<RENAME id=\"" + std::to_string(id) + "\" name=\"" + name + "\" toname=\"" + toName +
         "\" " + bounds + "/>";
}

// The product's renaming from its older full name.
std::string SetLongName(int id) {
  return "<SETLONGNAME id=\"" + std::to_string(id) +
         "\" oldlongname=\"Talvex Game\" newlongname=\"Talvex Online\" oldshortname=\"Talvex\" "
         "newshortname=\"Talvex\" oldregpath=\"\" oldiconname=\"Play Talvex Game\"/>";
}

struct ActionCase {
  const char* name;
  std::string actions;    // the content of common/ACTIONS
  const wchar_t* folder;  // the installation folder's name
  bool firstInstallation; // else updates of a portable installation
  ChangesRecord before;   // empty: no "changes.dat"
  std::vector<const wchar_t*> puts;  // files made before each update
  std::vector<bool> applies;         // one update each: whether the action applied
  const wchar_t* removes;            // gone when it applied (else the puts stay)
  const wchar_t* makes;              // holds the put file when it applied, or null
  std::vector<int32_t> ids;          // recorded afterwards, after the client's version
};

void PrintTo(const ActionCase& c, std::ostream* out) { *out << c.name; }

const ActionCase kActionCases[] = {
    {"IdZeroAppliesAfterEveryUpdateAndIsNeverRecorded", Rename(0, "marker.txt", "", kRange),
     L"Talvex Game", false, {1, 2, 3, 0}, {L"marker.txt"}, {true, true}, L"marker.txt", nullptr,
     {}},
    {"AnIdAppliesOnceAndIsRecordedOnce", Rename(7, "marker.txt", "", kRange), L"Talvex Game",
     false, {1, 2, 3, 0, 5}, {L"marker.txt"}, {true, false}, L"marker.txt", nullptr, {5, 7}},
    {"ARecordedIdNeverAppliesAgain", Rename(7, "marker.txt", "", kRange), L"Talvex Game", false,
     {1, 2, 3, 0, 7}, {L"marker.txt"}, {false}, L"marker.txt", nullptr, {7}},
    {"TheLowerBoundHolds1_2_0_0", Rename(8, "marker.txt", "", kRange), L"Talvex Game", false,
     {1, 2, 0, 0}, {L"marker.txt"}, {true}, L"marker.txt", nullptr, {8}},
    {"TheUpperBoundHolds1_2_5_0", Rename(8, "marker.txt", "", kRange), L"Talvex Game", false,
     {1, 2, 5, 0}, {L"marker.txt"}, {true}, L"marker.txt", nullptr, {8}},
    {"AVersionAboveTheRangeIsLeft", Rename(8, "marker.txt", "", kRange), L"Talvex Game", false,
     {1, 2, 5, 1}, {L"marker.txt"}, {false}, L"marker.txt", nullptr, {}},
    {"AVersionBelowTheRangeIsLeft", Rename(8, "marker.txt", "", kRange), L"Talvex Game", false,
     {1, 1, 9, 9}, {L"marker.txt"}, {false}, L"marker.txt", nullptr, {}},
    {"WithoutChangesDatAnyRangeApplies",
     Rename(9, "marker.txt", "", "verStart=\"5.0\" verEnd=\"5.1\""), L"Talvex Game", false, {},
     {L"marker.txt"}, {true}, L"marker.txt", nullptr, {9}},
    {"AFileMovesIntoAFolderItMakes", Rename(10, "a.txt", "new\\deeper\\b.txt"), L"Talvex Game",
     false, {1, 2, 3, 0}, {L"a.txt"}, {true}, L"a.txt", L"new\\deeper\\b.txt", {10}},
    {"AFolderGoesWithItsContent", Rename(11, "old\\", ""), L"Talvex Game", false, {1, 2, 3, 0},
     {L"old\\deep\\x.txt", L"old\\y.txt"}, {true}, L"old", nullptr, {11}},
    // The renaming comes first; the portable folder is not named exactly
    // after the older full name, so it stays and the other actions follow.
    {"APortableFolderNotNamedAfterTheOldNameKeepsIt",
     SetLongName(12) + Rename(13, "marker.txt", ""), L"My Talvex Game", false, {1, 2, 3, 0},
     {L"marker.txt"}, {true}, L"marker.txt", nullptr, {12, 13}},
    // A first installation already carries the new names, even in a folder
    // named after the old one.
    {"AFirstInstallationRecordsTheRenamingWithoutStartingIt", SetLongName(14), L"Talvex Game",
     true, {}, {}, {}, nullptr, nullptr, {14}},
};

class PostUpdateActions : public RenameTest, public ::testing::WithParamInterface<ActionCase> {
 protected:
  // The player's first installation with the launcher, portable, into
  // folder through the classic theme's pages, ended by the launch button.
  void InstallFirst(const std::wstring& launcher, const std::wstring& folder) {
    ASSERT_TRUE(test::MakeFolder(downloads_));
    ASSERT_TRUE(test::CopyFileTo(launcher, downloads_ + L"\\Launcher.exe"));
    ChooseTheme(L"classic");
    install_ = folder;
    ASSERT_TRUE(StartFromDownloads()) << DownloadsLogs();
    Click(skin::kCtlCheckboxGuest);
    Click(skin::kCtlAgree);
    HWND field = InstallTest::WaitForControl(skin::kCtlFolder);
    ASSERT_TRUE(field);
    ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    Click(skin::kCtlNext);
    Click(skin::kCtlNextIcons);
    Click(skin::kCtlLaunch);
    ASSERT_EQ(0, WaitForLauncher()) << DownloadsLogs();
  }

  // The update, and the client it started from folder (then closed).
  void Update(const std::wstring& folder) {
    ASSERT_EQ(0, RunLauncher()) << AllLogs();
    ExpectClientStartedIn(folder);
  }

  void ExpectClientStartedIn(const std::wstring& folder) {
    const std::string commandLine = ClientCommandLine();
    EXPECT_EQ(0u, commandLine.find("\"" + core::WideToUtf8(folder + L"\\GameClient.exe") + "\""))
        << commandLine << AllLogs() << DownloadsLogs();
    ::DeleteFileW((folder + L"\\GameClient.cmdline.txt").c_str());
  }

  // No renaming copy was made or started.
  void ExpectNoRenaming() {
    WIN32_FIND_DATAW found;
    core::CScopedFindHandle copies(::FindFirstFileW((temp_ + L"\\RNM*").c_str(), &found));
    EXPECT_FALSE(copies.IsValid()) << core::WideToUtf8(found.cFileName);
    EXPECT_EQ(std::string::npos, (AllLogs() + DownloadsLogs()).find(kRenamingLine));
  }
};

TEST_P(PostUpdateActions, TheInstallationAfterTheUpdates) {
  const ActionCase& c = GetParam();
  const std::vector<test::TreeFile> client = VersionedClient();
  BuildReleaseKeepingPlayerFiles(client);
  const std::wstring launcher = LauncherWith("<ACTIONS>" + c.actions + "</ACTIONS>");
  const std::wstring folder = games_ / c.folder;
  if (c.firstInstallation) {
    InstallFirst(launcher, folder);
    ExpectClientStartedIn(folder);
  } else {
    InstallAt(folder, launcher, client, Registration::kPortable);
    SetRecord(folder, c.before);
  }
  for (size_t run = 0; run < c.applies.size(); ++run) {
    SCOPED_TRACE("update " + std::to_string(run + 1));
    for (const wchar_t* put : c.puts) {
      ASSERT_TRUE(core::CreateFolders(core::FolderOf(folder + L"\\" + put)));
      ASSERT_TRUE(test::WriteFileBytes(folder + L"\\" + put, kPut));
    }
    Update(folder);
    if (c.applies[run]) {
      EXPECT_FALSE(core::PathExists(folder + L"\\" + c.removes));
      if (c.makes) {
        EXPECT_EQ(kPut, test::ReadFileBytes(folder + L"\\" + c.makes));
      }
    } else {
      for (const wchar_t* put : c.puts)
        EXPECT_EQ(kPut, test::ReadFileBytes(folder + L"\\" + put)) << core::WideToUtf8(put);
    }
  }
  ChangesRecord expected(kClientVersion.begin(), kClientVersion.end());
  expected.insert(expected.end(), c.ids.begin(), c.ids.end());
  EXPECT_EQ(expected, Record(folder));
  ExpectNoRenaming();
  EXPECT_EQ(std::vector<std::string>(), ProgramsLeftRunning()) << AllLogs();
}

INSTANTIATE_TEST_SUITE_P(Rows, PostUpdateActions, ::testing::ValuesIn(kActionCases),
                         [](const ::testing::TestParamInfo<ActionCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
