// Uninstalling as a player does: the uninstall shortcut of a portable
// installation or the uninstall entry of a standard one starts the
// installed launcher, which hands over to its temporary copy and ends; a
// real click on the copy's confirm button removes files, registration and
// shortcuts, and ends a launcher of the installation that still runs.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/install_guard.h"
#include "shell/shell_fixture.h"
#include "shell/shortcuts.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "e2e/uninstall_fixture.h"
#include "skin/form/control_ids.h"
#include "support/child_process.h"
#include "support/input.h"
#include "support/launcher_run.h"
#include "support/refused_folders.h"
#include "support/temp_folder.h"

namespace e2e {
namespace {

const char kCompleted[] = "Uninstall completed.";
const char kCompletedWithErrors[] = "Uninstall completed with errors.";

std::string Narrow(const std::wstring& text) { return core::WideToUtf8(text); }

class PortableUninstall : public UninstallRun {
 protected:
  std::wstring ShownName() const { return std::wstring(kFullName) + L" Portable"; }

  // The portable installation with the shortcuts its installer makes: the
  // launcher's on the desktop and in the Programs group, the uninstall
  // shortcut there, and the application's.
  void MakeInstallation() {
    ASSERT_TRUE(test::MakeFolder(install_));
    CopyLauncher(Launcher(), true);
    ASSERT_TRUE(test::WriteFileBytes(install_ + L"\\guest.dat", ""));
    MakeClientFiles();
    const std::wstring desktop = Add({Launcher(), ShownName(), CSIDL_DESKTOPDIRECTORY, L""});
    Add({Launcher(), ShownName(), CSIDL_PROGRAMS, kFullName});
    uninstallShortcut_ = Add({Launcher(), L"Uninstall " + std::wstring(kFullName),
                              CSIDL_PROGRAMS, kFullName},
                             L"/uninstall \"" + desktop + L"\"");
    Add({install_ + L"\\data\\edit.exe", L"Editor Portable", CSIDL_DESKTOPDIRECTORY, L""});
  }

  std::wstring Add(const shell::ShortcutSpec& shortcut, const std::wstring& arguments = L"") {
    return AddShortcut(shortcut, arguments, false, &shortcuts_);
  }

  std::wstring uninstallShortcut_;
};

TEST_F(PortableUninstall, TheUninstallShortcutRemovesTheInstallationAndEndsItsOtherLauncher) {
  MakeInstallation();
  // A launcher of the installation that the player left running.
  test::ChildProcess other;
  ASSERT_TRUE(other.Start(Launcher(), L"", install_));
  HWND otherDialog = other.FindDialog(test::kLauncherHangGuardMs);
  ASSERT_TRUE(otherDialog);
  ::SetWindowPos(otherDialog, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);

  const test::ShortcutContent command = test::ReadShortcut(uninstallShortcut_);
  ASSERT_TRUE(command.loaded);
  ASSERT_EQ(Narrow(command.target), Narrow(Launcher()));
  ASSERT_EQ(RunCommand(L"\"" + command.target + L"\" " + command.arguments, command.workingFolder),
            0);
  TemporaryUninstaller copy = FindCopy(install_);
  ASSERT_NE(copy.id, 0u) << test::LauncherLogs(install_);
  Click(WaitForControl(copy.id, skin::kCtlUninstall));

  EXPECT_EQ(ResultLines(copy), std::vector<std::string>{kCompleted})
      << test::LauncherLogs(temp_);
  EXPECT_NE(other.Wait(test::kLauncherHangGuardMs), -1);
  EXPECT_FALSE(core::PathExists(install_));
  for (const std::wstring& shortcut : shortcuts_)
    EXPECT_FALSE(core::PathExists(shortcut)) << Narrow(shortcut);
  EXPECT_FALSE(core::PathExists(shell::ShortcutFolder(CSIDL_PROGRAMS, kFullName)));
  CloseCopy(copy);
}

// Runs a launcher copy as the temporary uninstaller of a portable
// installation in folder (which need not exist), confirms, and returns the
// lines of the result page; the launcher is closed again.
std::vector<std::string> UninstallPortableFolder(const std::wstring& folder,
                                                 const std::wstring& runner) {
  test::ChildProcess launcher;
  EXPECT_TRUE(launcher.Start(runner + L"\\Launcher.exe",
                             L" /ug \"" + folder + L"\\Talvex.lnk\" " + folder, runner));
  TemporaryUninstaller copy;
  copy.id = launcher.Id();
  Click(WaitForControl(copy.id, skin::kCtlUninstall));
  const std::vector<std::string> lines = ResultLines(copy);
  Click(WaitForControl(copy.id, skin::kCtlCloseUninstall));
  EXPECT_EQ(launcher.Wait(test::kLauncherHangGuardMs), 0);
  return lines;
}

// The folder went before the uninstaller ran: the result says so, and no
// progress was shown (no uninstaller thread ran).
TEST_F(PortableUninstall, AFolderAlreadyGoneEndsWithErrorsAndNoProgress) {
  const std::wstring runner = base_ + L"\\runner";
  ASSERT_TRUE(test::MakeFolder(runner));
  CopyLauncher(runner + L"\\Launcher.exe");
  EXPECT_EQ(UninstallPortableFolder(install_, runner),
            std::vector<std::string>{kCompletedWithErrors});
  const std::string log = test::LauncherLogs(runner);
  EXPECT_NE(log.find("Process Uninstall Finished"), std::string::npos) << log;
  EXPECT_EQ(log.find("Uninstaller thread"), std::string::npos) << log;
}

// A portable uninstallation pointed at each kind of system or user folder,
// each holding a marker, a launcher file and "guest.dat" as if it were an
// installation: the guard (asked in this process first) refuses every one,
// and nothing in them is deleted.
TEST_F(PortableUninstall, NoSystemOrUserFolderIsDeletedEvenWithTheInstallationsFiles) {
  const std::wstring runner = base_ + L"\\runner";
  ASSERT_TRUE(test::MakeFolder(runner));
  CopyLauncher(runner + L"\\Launcher.exe");
  for (const test::RefusedFolder& c : test::RefusedFolders()) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ("", test::CheckRefusedFolder(c.folder));
    const std::vector<std::wstring> files = {c.folder + L"\\uninstall e2e marker.txt",
                                             c.folder + L"\\guest.dat",
                                             c.folder + L"\\Launcher.exe"};
    for (const std::wstring& file : files) {
      ASSERT_FALSE(core::PathExists(file)) << Narrow(file);
      Forget(file);
      ASSERT_TRUE(test::WriteFileBytes(file, "keep")) << Narrow(file);
    }
    EXPECT_EQ(UninstallPortableFolder(c.folder, runner),
              std::vector<std::string>{kCompletedWithErrors});
    for (const std::wstring& file : files) {
      EXPECT_EQ(test::ReadFileBytes(file), "keep") << Narrow(file);
      ::DeleteFileW(file.c_str());
    }
  }
}

// A standard installation made by the real assistant's Install command,
// with the launcher copied in and its desktop shortcut, as the installer
// leaves it.
TEST_F(UninstallRun, TheUninstallEntryRemovesAStandardInstallationThroughTheAssistant) {
  const std::wstring command =
      MakeStandardInstallation({"DesktopAndPrograms", true, true, true, false});
  ASSERT_FALSE(HasFailure());
  const std::wstring programs = shell::ShortcutFolder(CSIDL_COMMON_PROGRAMS, kFullName);
  ASSERT_TRUE(core::PathExists(programs));
  const int slot = SlotOf(install_);
  ASSERT_GE(slot, 0);
  ASSERT_NE(command.find(L"/uninstall"), std::wstring::npos) << Narrow(command);

  EXPECT_EQ(UninstallAsPlayer(command, install_), std::vector<std::string>{kCompleted})
      << test::LauncherLogs(temp_);
  EXPECT_FALSE(core::PathExists(install_));
  EXPECT_EQ(SlotOf(install_), -1);
  EXPECT_EQ(UninstallString(slot), L"");
  for (const std::wstring& shortcut : shortcuts_)
    EXPECT_FALSE(core::PathExists(shortcut)) << Narrow(shortcut);
  EXPECT_FALSE(core::PathExists(programs));
  // The assistant's copy went with the launcher that started it.
  WIN32_FIND_DATAW found;
  core::CScopedFindHandle left(::FindFirstFileW((temp_ + L"\\LauncherAssistant*").c_str(), &found));
  EXPECT_FALSE(left.IsValid()) << Narrow(found.cFileName);
}

// Every combination of the shortcut choices, for both kinds of
// installation, removed as a player removes it: no shortcut of the
// installation is left anywhere on the desktops or in the Start menus, nor
// a Programs group the installation made, and the shortcuts of other
// programs beside them stay.
class ShortcutsOfARemoval : public UninstallRun,
                            public ::testing::WithParamInterface<ShortcutChoices> {};

TEST_P(ShortcutsOfARemoval, NoShortcutOfTheInstallationIsLeftAndOthersStay) {
  const ShortcutChoices& choices = GetParam();
  MakeOtherShortcuts();
  const std::wstring command = choices.standard ? MakeStandardInstallation(choices)
                                                : MakePortableInstallation(choices);
  ASSERT_FALSE(HasFailure());

  EXPECT_EQ(UninstallAsPlayer(command, install_), std::vector<std::string>{kCompleted})
      << test::LauncherLogs(temp_);
  EXPECT_FALSE(core::PathExists(install_));
  for (const std::wstring& shortcut : shortcuts_)
    EXPECT_FALSE(core::PathExists(shortcut)) << Narrow(shortcut);
  EXPECT_EQ(ShortcutsInto(install_), std::vector<std::string>());
  for (const std::wstring& group : newGroups_) EXPECT_FALSE(core::PathExists(group)) << Narrow(group);
  for (const std::wstring& shortcut : others_)
    EXPECT_TRUE(core::FileExists(shortcut)) << Narrow(shortcut);
}

// {name, standard, desktop, programs, group, others}; a standard
// installation's group is always made, its choice is the group's icon.
const ShortcutChoices kChoices[] = {
    {"PortableNone", false, false, false, false},
    {"PortableDesktop", false, true, false, false},
    {"PortableProgramsMenu", false, false, true, false},
    {"PortableDesktopAndProgramsMenu", false, true, true, false},
    {"PortableGroupWithTheUninstallShortcutOnly", false, false, false, true},
    {"PortableDesktopAndGroupWithTheUninstallShortcutOnly", false, true, false, true},
    {"PortableProgramsGroup", false, false, true, true},
    {"PortableDesktopAndProgramsGroup", false, true, true, true},
    {"StandardNone", true, false, false, false},
    {"StandardDesktop", true, true, false, false},
    {"StandardPrograms", true, false, true, false},
    {"StandardDesktopAndPrograms", true, true, true, false},
    {"StandardProgramsWithGroupIcon", true, false, true, true},
    {"StandardDesktopAndProgramsWithGroupIcon", true, true, true, true},
    {"StandardSecondInstallationDesktopAndPrograms", true, true, true, false, 1},
};

std::string ChoicesName(const ::testing::TestParamInfo<ShortcutChoices>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Choices, ShortcutsOfARemoval, ::testing::ValuesIn(kChoices), ChoicesName);

}  // namespace
}  // namespace e2e
