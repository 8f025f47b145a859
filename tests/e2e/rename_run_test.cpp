// Renamings of installations as a player meets them: the renaming copy that
// an update's SETLONGNAME action (or the test, with the same command line)
// starts moves the installation to the product's new full name through its
// real assistant, on real folders, the prefix's registry and shortcuts, and
// the client starts from the new folder; a folder in the way or in use
// stops it with nothing moved. And an installation of an older identity of
// the product, registered as the older release did it, that takes on the
// new one when the new launcher first starts.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "e2e/rename_fixture.h"
#include "e2e/uninstall_fixture.h"
#include "shell/shell_fixture.h"
#include "support/child_process.h"
#include "support/launcher_run.h"
#include "support/process.h"

namespace e2e {
namespace {

using update::ChangesRecord;

const int32_t kRenameId = 21;
const int32_t kMarkerId = 22;
const char kLeftOver[] = "left over";
const char kPut[] = "put by the test";
const char kPrefs[] = "the player's settings";
const wchar_t kPrefsFile[] = L"\\preferences\\prefs.cs";
const ChangesRecord kRecordBefore = {1, 2, 3, 0};
// The message box of a renaming that could not move the installation.
const std::vector<std::wstring> kCannotMove = {L"Cant't prepare destination directory"};

std::string Narrow(const std::wstring& text) { return core::WideToUtf8(text); }

std::vector<std::string> Sorted(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The shortcuts to the new folder's launcher that the renaming leaves: the
// assistant's in the all-users Programs group and the player's desktop one
// for a standard installation, the player's own for a portable one.
std::vector<std::string> NewShortcuts(bool portable) {
  const std::wstring name = std::wstring(kFullName) + L".lnk";
  const std::wstring desktop = test::SpecialFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + name;
  if (!portable)
    return Sorted({Narrow(test::SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + kFullName + L"\\" +
                          name),
                   Narrow(desktop)});
  const std::wstring programs = test::SpecialFolder(CSIDL_PROGRAMS);
  return Sorted({Narrow(desktop), Narrow(programs + L"\\" + name),
                 Narrow(programs + L"\\Uninstall " + name)});
}

struct RenameCase {
  const char* name;
  Registration registration;
  const wchar_t* folder;  // the installation's folder, named after its older full name
  // Started by the SETLONGNAME action after an update; else the test
  // starts the renaming copy with the command line the action gives it
  // (a launcher in a folder registered only under an older registry path
  // is no installation of the new one: it would offer a first
  // installation instead of updating).
  bool byAction;
  std::vector<const wchar_t*> waiting;  // files in the new folder before
  bool folderHeld;                      // the installation held open
  bool moves;
};

void PrintTo(const RenameCase& c, std::ostream* out) { *out << c.name; }

const RenameCase kRenameCases[] = {
    {"TheSameRegistryPathKeepsTheSlot", Registration::kSameRegistryPath, L"Talvex Game", true, {},
     false, true},
    {"AnOldRegistryPathIsLeft", Registration::kOldRegistryPath, L"Talvex Game", false, {}, false,
     true},
    {"ACaseOnlyDifferenceMovesNothing", Registration::kSameRegistryPath, L"Talvex online", true,
     {}, false, true},
    {"AnInstallationsLeftoversInTheWayAreCleared", Registration::kSameRegistryPath,
     L"Talvex Game", true,
     {L"Launcher.exe", L"Launcher.log", L"CUD.dat", L"logs\\leftover.log", L"tmp\\leftover.part"},
     false, true},
    {"APortableInstallationMovesWithoutTheRegistry", Registration::kPortable, L"Talvex Game", true,
     {}, false, true},
    {"APlayersFileInTheWayStopsIt", Registration::kSameRegistryPath, L"Talvex Game", true,
     {L"Launcher.exe", L"notes.txt"}, false, false},
    // The move is tried ten times before it gives up.
    {"AFolderInUseStopsIt", Registration::kSameRegistryPath, L"Talvex Game", true, {}, true,
     false},
};

class Renaming : public RenameTest, public ::testing::WithParamInterface<RenameCase> {
 protected:
  // The older identity the case's installation leaves.
  static std::wstring OldShortName(const RenameCase& c) {
    return c.registration == Registration::kOldRegistryPath ? kOldShortName : L"Talvex";
  }
  static std::wstring OldRegPath(const RenameCase& c) {
    return c.registration == Registration::kOldRegistryPath ? kOldRegPath : L"";
  }

  // The renaming to the product's full name, and an action that waits for
  // it.
  static std::string Actions(const RenameCase& c) {
    return "<ACTIONS><SETLONGNAME id=\"" + std::to_string(kRenameId) + "\" oldlongname=\"" +
           Narrow(c.folder) + "\" newlongname=\"" + Narrow(kFullName) + "\" oldshortname=\"" +
           Narrow(OldShortName(c)) + "\" newshortname=\"Talvex\" oldregpath=\"" +
           Narrow(OldRegPath(c)) + "\" oldiconname=\"Play " + Narrow(c.folder) +
           "\"/><RENAME id=\"" + std::to_string(kMarkerId) +
           "\" name=\"marker.txt\" toname=\"\"/></ACTIONS>";
  }

  // The renaming copy in the temporary folder, started as the action
  // starts it.
  void StartRenamingCopy(const RenameCase& c, const std::wstring& from, const std::wstring& to) {
    const std::wstring copy = temp_ + L"\\RNM1.exe";
    ASSERT_TRUE(test::CopyFileTo(from + L"\\Launcher.exe", copy));
    const std::wstring arguments = L"/setlongname \"" + from + L"\" \"" + to + L"\" \"" +
                                   OldShortName(c) + L"\" \"" + c.folder + L"\" \"" +
                                   OldRegPath(c) + L"\" \"Play " + c.folder + L"\" " +
                                   std::to_wstring(kRenameId);
    test::ChildProcess renaming;
    ASSERT_TRUE(renaming.Start(copy, arguments, temp_));
    ASSERT_EQ(0, renaming.Wait(test::kLauncherHangGuardMs)) << AllLogs();
  }

  // The installation in its new folder, registered and given shortcuts
  // there only, the waiting action applied after the renaming's, and the
  // client started from it.
  void ExpectRenamed(const RenameCase& c, const std::wstring& from, const std::wstring& to,
                     const std::vector<test::TreeFile>& client) {
    install_ = to;
    ASSERT_TRUE(WaitForClientStartedFrom(to))
        << AllLogs();
    const std::string commandLine = ClientCommandLine();
    EXPECT_EQ(0u, commandLine.find("\"" + Narrow(to + L"\\GameClient.exe") + "\"")) << commandLine;
    EXPECT_EQ(std::vector<std::string>(), ProgramsLeftRunning()) << AllLogs();
    const bool moved = !core::SameTextIgnoringCase(from, to);
    EXPECT_EQ(!moved, core::PathExists(from));
    ExpectInstalled(client);
    EXPECT_FALSE(core::PathExists(to + L"\\marker.txt"));
    EXPECT_EQ(ChangesRecord({1, 2, 4, 0, kRenameId, kMarkerId}), Record(to));
    for (const wchar_t* file : c.waiting)
      EXPECT_NE(kLeftOver, test::ReadFileBytes(to + L"\\" + file)) << Narrow(file);

    const bool portable = c.registration == Registration::kPortable;
    EXPECT_EQ(NewShortcuts(portable), Sorted(ShortcutsInto(to)));
    if (moved) {
      EXPECT_EQ(std::vector<std::string>(), ShortcutsInto(from));
      EXPECT_FALSE(core::PathExists(test::SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + c.folder));
      EXPECT_EQ(std::vector<std::wstring>(), EntriesFor(from));
    }
    if (portable) {
      EXPECT_EQ(std::vector<std::wstring>(), EntriesFor(to));
      EXPECT_EQ(L"", SlotValue(kRegPath, 0));
    } else {
      EXPECT_EQ(std::vector<std::wstring>({std::wstring(kFullName) + L" 0"}), EntriesFor(to));
      EXPECT_EQ(kFullName, MachineValue(kUninstallKey, L"DisplayName"));
      EXPECT_TRUE(core::SameTextIgnoringCase(to, SlotValue(kRegPath, 0)))
          << Narrow(SlotValue(kRegPath, 0));
      EXPECT_EQ(L"", SlotValue(kOldRegPath, 0));
    }
  }

  // The renaming copy's box, and the installation as it was: its files,
  // registration and shortcuts, the waiting action and changes.dat
  // untouched, what was in the way kept, no client started.
  void ExpectRefused(const RenameCase& c, const std::wstring& from, const std::wstring& to,
                     const std::vector<test::TreeFile>& client,
                     const std::vector<std::string>& shortcuts,
                     const std::vector<std::wstring>& entries, core::CScopedFileHandle* held) {
    EXPECT_EQ(kCannotMove, AnswerRenamingBox()) << AllLogs();
    held->Close();
    EXPECT_EQ(std::vector<std::string>(), ProgramsLeftRunning()) << AllLogs();
    ExpectInstalled(client);
    EXPECT_EQ(kPut, test::ReadFileBytes(from + L"\\marker.txt"));
    EXPECT_EQ(kRecordBefore, Record(from));
    for (const wchar_t* file : c.waiting)
      EXPECT_EQ(kLeftOver, test::ReadFileBytes(to + L"\\" + file)) << Narrow(file);
    if (c.waiting.empty()) {
      EXPECT_FALSE(core::PathExists(to));
    }
    EXPECT_EQ(shortcuts, ShortcutsInto(from));
    EXPECT_EQ(entries, EntriesFor(from));
    EXPECT_FALSE(core::PathExists(from + L"\\GameClient.cmdline.txt"));
  }
};

TEST_P(Renaming, TheInstallationAndWhatNamesIt) {
  const RenameCase& c = GetParam();
  const std::vector<test::TreeFile> client = VersionedClient();
  BuildReleaseKeepingPlayerFiles(client);
  const std::wstring from = games_ / c.folder, to = games_ / kFullName;
  InstallAt(from, LauncherWith(Actions(c)), client, c.registration);
  MakeOldShortcuts(c.registration);
  SetRecord(from, kRecordBefore);
  ASSERT_TRUE(test::WriteFileBytes(from + L"\\marker.txt", kPut));
  for (const wchar_t* file : c.waiting) {
    ASSERT_TRUE(core::CreateFolders(core::FolderOf(to + L"\\" + file)));
    ASSERT_TRUE(test::WriteFileBytes(to + L"\\" + file, kLeftOver));
  }
  const std::vector<std::string> shortcuts = ShortcutsInto(from);
  ASSERT_FALSE(shortcuts.empty());
  const std::vector<std::wstring> entries = EntriesFor(from);
  // Held as a program of the player's holds it: without sharing its deletion.
  core::CScopedFileHandle held;
  if (c.folderHeld)
    held.Reset(::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));

  if (c.byAction) {
    ASSERT_EQ(0, RunLauncher()) << AllLogs();
  } else {
    StartRenamingCopy(c, from, to);
  }
  if (c.moves) {
    ExpectRenamed(c, from, to, client);
  } else {
    ExpectRefused(c, from, to, client, shortcuts, entries, &held);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, Renaming, ::testing::ValuesIn(kRenameCases),
                         [](const ::testing::TestParamInfo<RenameCase>& info) {
                           return std::string(info.param.name);
                         });

// The older release registered its folder under its own registry path and
// names and made its shortcuts; the new launcher, put there by an update,
// finds the folder in that list at its first start, takes the player's
// preferences over and hands the folder to the renaming copy. The copy
// records no action (id 0), and the launcher it starts from the new folder
// updates and starts the client.
TEST_F(RenameTest, AnInstallationOfAnOlderIdentityTakesOnTheNewOneAtItsFirstStart) {
  const std::vector<test::TreeFile> client = VersionedClient();
  BuildReleaseKeepingPlayerFiles(client);
  const std::wstring launcher = LauncherWith(
      "<migrations><migration><shortName>" + Narrow(kOldShortName) + "</shortName><fullName>" +
      Narrow(kOldFullName) + "</fullName><regPath>" + Narrow(kOldRegPath) +
      "</regPath><iconName>" + Narrow(kOldIconName) + "</iconName></migration></migrations>");
  const std::wstring from = games_ / kOldFullName, to = games_ / kFullName;
  InstallAt(from, launcher, client, Registration::kOldRegistryPath);
  ASSERT_EQ(2u, ShortcutsInto(from).size());
  ASSERT_TRUE(core::CreateFolders(from + L"\\" + kOldShortName + L"\\preferences"));
  ASSERT_TRUE(test::WriteFileBytes(from + L"\\" + kOldShortName + kPrefsFile, kPrefs));
  SetRecord(from, {1, 2, 3, 0, 5});
  const std::string record = test::ReadFileBytes(from + L"\\changes.dat");
  // The new folder's launcher waits for the manifest until the renaming is
  // looked at.
  const std::wstring hold = release_ + L"\\update.rxml.hold";
  ASSERT_TRUE(test::WriteFileBytes(hold, ""));

  ASSERT_EQ(0, RunLauncher()) << AllLogs();
  ASSERT_TRUE(WaitFor([this] { return RenamingCopies().empty(); })) << AllLogs();
  install_ = to;
  EXPECT_FALSE(core::PathExists(from));
  ExpectInstalled(client);
  EXPECT_EQ(record, test::ReadFileBytes(to + L"\\changes.dat"));
  EXPECT_EQ(kPrefs, test::ReadFileBytes(to + L"\\Talvex" + kPrefsFile));
  EXPECT_FALSE(core::PathExists(to + L"\\" + kOldShortName + kPrefsFile));
  EXPECT_EQ(std::vector<std::wstring>({std::wstring(kFullName) + L" 0"}), EntriesFor(to));
  EXPECT_EQ(std::vector<std::wstring>(), EntriesFor(from));
  EXPECT_TRUE(core::SameTextIgnoringCase(to, SlotValue(kRegPath, 0)));
  for (int slot = 0; slot < 10; ++slot) {
    EXPECT_EQ(L"", SlotValue(kOldRegPath, slot));
    if (slot > 0) {
      EXPECT_EQ(L"", SlotValue(kRegPath, slot));
    }
  }
  EXPECT_EQ(NewShortcuts(false), Sorted(ShortcutsInto(to)));
  EXPECT_EQ(std::vector<std::string>(), ShortcutsInto(from));
  EXPECT_FALSE(core::PathExists(test::SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + kOldFullName));

  ASSERT_TRUE(::DeleteFileW(hold.c_str()));
  ASSERT_TRUE(WaitForClientStartedFrom(to))
      << AllLogs();
  const std::string commandLine = ClientCommandLine();
  EXPECT_EQ(0u, commandLine.find("\"" + Narrow(to + L"\\GameClient.exe") + "\"")) << commandLine;
  EXPECT_EQ(std::vector<std::string>(), ProgramsLeftRunning()) << AllLogs();
  // A configuration without actions records nothing after the update.
  EXPECT_EQ(record, test::ReadFileBytes(to + L"\\changes.dat"));
  EXPECT_EQ(std::vector<std::wstring>({std::wstring(kFullName) + L" 0"}), EntriesFor(to));
  EXPECT_EQ(NewShortcuts(false), Sorted(ShortcutsInto(to)));
}

}  // namespace
}  // namespace e2e
