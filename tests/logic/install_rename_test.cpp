// The renaming copy's side of the installation flow against fakes of its
// neighbours: the assistant asked to rename, then, after its success, the
// shortcuts, "changes.dat" and the launcher of the new folder, on real
// folders and shortcuts.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include "core/assistant_protocol.h"
#include "core/file.h"
#include "core/text.h"
#include "logic/install_flow_fixture.h"
#include "shell/shortcuts.h"
#include "support/temp_folder.h"
#include "update/actions/changes_file.h"

namespace logic {
namespace {

// Each argument is a quoted field, and only the first, third and last fields are checked: new
// folder, old long name and id. A last field that is not a number ("x") gives id 0, and missing
// fields give empty strings and 0. For example, the first case yields C:\Games\New, Old Game and
// 7.
TEST(RenameArguments, TheNewFolderTheOldNamesAndTheIdAreRead) {
  const struct {
    const wchar_t* arguments;
    const wchar_t* newFolder;
    const wchar_t* oldLongName;
    int32_t id;
  } cases[] = {
      {L"\"C:\\Games\\New\" \"old\" \"Old Game\" \"\" \"Old\" 7", L"C:\\Games\\New", L"Old Game", 7},
      {L"\"C:\\B\" \"a\" \"A\" \"Software\\A\" \"\" 0", L"C:\\B", L"A", 0},
      {L"\"C:\\B\" \"a\" \"A\" \"\" \"\" x", L"C:\\B", L"A", 0},
      {L"\"C:\\B\"", L"C:\\B", L"", 0},
      {L"", L"", L"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(core::WideToUtf8(c.arguments));
    const RenameArguments parsed = ParseRenameArguments(c.arguments);
    EXPECT_EQ(c.newFolder, parsed.newFolder);
    EXPECT_EQ(c.oldLongName, parsed.oldLongName);
    EXPECT_EQ(c.id, parsed.id);
  }
}

// Runs in long-name mode with the old folder as the installation folder. The new folder already
// holds a Launcher.exe whose bytes are no program, so starting it cannot succeed.
class InstallRenameTest : public InstallFlowFixture {
 protected:
  InstallRenameTest() {
    context_.runMode.mode = core::rmSetLongName;
    context_.config.fullNameWide = L"Rename Flow Game";
    context_.config.regPathWide = L"SOFTWARE\\Launcher Tests\\Rename flow (none)";
    context_.config.installer.iconCreateDesktop = true;
    context_.installFolder = old_;
    test::MakeFolder(neu_);
    test::WriteFileBytes(neu_ + L"\\Launcher.exe", "not a program");
  }
  // The shortcuts live in the real shell folders, outside root_, so they are removed here even
  // when a test stops early.
  ~InstallRenameTest() override {
    shell::DeleteShortcut(newDesktop_);
    shell::DeleteShortcut(oldDesktop_);
    shell::DeleteShortcut(oldUninstall_);
  }

  // Builds rcArgument in the layout ParseRenameArguments reads, with the id last. The old long
  // name matches the name of oldDesktop_, the shortcut the flow is expected to remove.
  void Renamed(int32_t id) {
    context_.rcArgument = L"\"" + neu_ + L"\" \"talvex\" \"Old Rename Game\" \"\" \"Old\" " +
                          std::to_wstring(id);
  }

  // Declared before old_ and neu_ because members are built in declaration order and both paths
  // are taken from root_.
  test::TempFolder root_{true};  // shortcuts point into it
  const std::wstring old_ = root_ / L"Old Game";
  const std::wstring neu_ = root_ / L"New Game";
  const shell::ShortcutSpec oldDesktop_ = {old_ + L"\\Launcher.exe", L"Old Rename Game", CSIDL_DESKTOP,
                                           L""};
  // An older portable installer's, in the Programs menu itself.
  const shell::ShortcutSpec oldUninstall_ = {old_ + L"\\Launcher.exe", L"Uninstall Old Rename Game",
                                             CSIDL_PROGRAMS, L""};
  // Named after the configured full name rather than the old long name.
  const shell::ShortcutSpec newDesktop_ = {neu_ + L"\\Launcher.exe", L"Rename Flow Game", CSIDL_DESKTOP,
                                           L""};
};

// The vector comparison also proves that exactly one command was sent.
TEST_F(InstallRenameTest, TheAssistantIsAskedToRename) {
  flow_.StartRenaming();
  EXPECT_EQ(std::vector<uint32_t>{core::eLauncherCmd_SetLongName}, assistant_.commands);
}

// The old shortcuts go, the new one is made; an id of 0 leaves
// "changes.dat" as it was; a launcher that cannot start is reported.
TEST_F(InstallRenameTest, TheShortcutsFollowTheFolderAndIdZeroRecordsNothing) {
  // The old shortcuts are made first so that their removal by FinishSetLongName can be seen.
  ASSERT_TRUE(shell::CreateShortcut(oldDesktop_, L"", 0, false));
  ASSERT_TRUE(shell::CreateShortcut(oldUninstall_, L"/uninstall", 0, false));
  // The bytes of a record with ids 1, 2, 3, 4 and 9, compared unchanged after an id of 0.
  const std::string before = update::ChangesRecordBytes({1, 2, 3, 4, 9});
  ASSERT_TRUE(test::WriteFileBytes(neu_ + L"\\changes.dat", before));
  Renamed(0);

  // Returns false because the new launcher cannot start, yet the installation folder has already
  // moved to neu_.
  EXPECT_FALSE(flow_.FinishSetLongName());
  EXPECT_EQ(neu_, context_.installFolder);
  EXPECT_FALSE(core::PathExists(shell::GetShortcutPath(oldDesktop_)));
  EXPECT_FALSE(core::PathExists(shell::GetShortcutPath(oldUninstall_)));
  EXPECT_TRUE(core::FileExists(shell::GetShortcutPath(newDesktop_)));
  EXPECT_EQ(before, test::ReadFileBytes(neu_ + L"\\changes.dat"));
}

// Id 7 lands in the new folder's changes.dat, and no such file appears in the old folder.
TEST_F(InstallRenameTest, AnIdIsRecordedInTheNewFolder) {
  Renamed(7);
  flow_.FinishSetLongName();
  update::ChangesRecord record;
  ASSERT_TRUE(update::ReadChangesFile(neu_, &record));
  EXPECT_TRUE(update::HasActionId(record, 7));
  EXPECT_FALSE(core::PathExists(old_ + L"\\changes.dat"));
}

// A portable installation gets the launcher's own shortcuts again.
TEST_F(InstallRenameTest, APortableInstallationGetsItsOwnShortcuts) {
  // With guest mode on and desktop icons off, only the two Programs shortcuts are expected.
  context_.runMode.guest = true;
  context_.config.installer.iconCreateDesktop = false;
  Renamed(0);
  flow_.FinishSetLongName();
  const shell::ShortcutSpec made[] = {
      {neu_ + L"\\Launcher.exe", L"Rename Flow Game", CSIDL_PROGRAMS, L""},
      {neu_ + L"\\Launcher.exe", L"Uninstall Rename Flow Game", CSIDL_PROGRAMS, L""}};
  for (const shell::ShortcutSpec& shortcut : made) {
    EXPECT_TRUE(core::FileExists(shell::GetShortcutPath(shortcut))) << core::WideToUtf8(shortcut.name);
    shell::DeleteShortcut(shortcut);
  }
  EXPECT_FALSE(core::PathExists(shell::GetShortcutPath(newDesktop_)));
}

}  // namespace
}  // namespace logic
