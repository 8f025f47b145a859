/*
 * Exercises shell shortcut handling on the real special folders: creating a shortcut from a
 * ShortcutSpec, computing its path, reading it back through the shell with test::ReadShortcut, and
 * deleting it. Creation goes through shell::CreateShortcut, GetShortcutPath gives the .lnk path it
 * wrote, and DeleteShortcut or DeleteUninstallShortcut remove it again and tidy the subfolder it
 * lived in. The path rules are checked on their own: empty names or targets, and names or
 * subfolders that climb out or are rooted, give an empty path and make creation fail. The
 * fixture's target_ and folder_ are the expected target, icon file and working folder.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "shell/shell_fixture.h"
#include "shell/shortcuts.h"
#include "shell/special_folders.h"
#include "core/file.h"
#include "core/text.h"

namespace {

using test::ReadShortcut;
using test::SpecialFolder;

// Adds nothing to test::ShellFolders; the tests rely on its target_, folder_, Shortcut and Unique.
class Shortcuts : public test::ShellFolders {};

// One special folder to test. When subfolder is set, the shortcut goes into a subfolder of it
// instead of directly into it.
struct FolderCase {
  int csidl;
  bool subfolder;
};

TEST_F(Shortcuts, CreatedInEachSpecialFolderAndReadBackThroughTheShell) {
  // Covers the user's and the common desktop and Start menu without a subfolder, and both Programs
  // menus with one.
  const FolderCase cases[] = {{CSIDL_DESKTOPDIRECTORY, false}, {CSIDL_COMMON_DESKTOPDIRECTORY, false},
                              {CSIDL_STARTMENU, false},        {CSIDL_COMMON_STARTMENU, false},
                              {CSIDL_PROGRAMS, true},          {CSIDL_COMMON_PROGRAMS, true}};
  // The arguments hold a quoted part with a space and an equals sign, so the read-back comparison
  // shows they are stored unchanged.
  const std::wstring arguments = L"-server \"play one\" -lang=de";
  for (const FolderCase& c : cases) {
    // Failures are tagged with the CSIDL number of the case.
    SCOPED_TRACE(c.csidl);
    const shell::ShortcutSpec shortcut =
        Shortcut(c.csidl, c.subfolder ? Unique(L"Programs") : L"", Unique(L"Game"));
    // Icon index 2 and false for the last argument, which asks for no folder icon (the Desktop.ini
    // test passes true).
    ASSERT_TRUE(shell::CreateShortcut(shortcut, arguments, 2, false));
    const std::wstring path = shell::GetShortcutPath(shortcut);
    EXPECT_TRUE(core::FileExists(path)) << core::WideToUtf8(path);
    const test::ShortcutContent content = ReadShortcut(path);
    ASSERT_TRUE(content.loaded);
    // The target and the icon file are both expected to be target_, and the working folder to be
    // folder_.
    EXPECT_EQ(target_, content.target);
    EXPECT_EQ(arguments, content.arguments);
    EXPECT_EQ(folder_, content.workingFolder);
    EXPECT_EQ(target_, content.iconFile);
    EXPECT_EQ(2, content.iconIndex);
    // No folder icon asked for: the subfolder holds the shortcut alone.
    if (c.subfolder) {
      EXPECT_FALSE(core::PathExists(core::FolderOf(path) + L"\\Desktop.ini"));
    }
  }
}

TEST_F(Shortcuts, TheDesktopIsTheUsersDesktopFolder) {
  // CSIDL_DESKTOP and CSIDL_DESKTOPDIRECTORY must resolve to the same path.
  EXPECT_EQ(SpecialFolder(CSIDL_DESKTOPDIRECTORY), SpecialFolder(CSIDL_DESKTOP));
  // The output is preset to a non-empty value, so the check below shows the failing call clears it
  // rather than leaving it untouched.
  std::wstring none = L"stale";
  EXPECT_FALSE(shell::GetSpecialFolder(0x7f7f, &none));
  EXPECT_TRUE(none.empty());
}

// A second CreateShortcut on the same spec must overwrite the first. The empty arguments and icon
// 1 read back show the old "-old" and 0 are gone.
TEST_F(Shortcuts, ReplacingAShortcutKeepsOneFileWithTheNewArguments) {
  const shell::ShortcutSpec shortcut = Shortcut(CSIDL_DESKTOPDIRECTORY, L"", Unique(L"Again"));
  ASSERT_TRUE(shell::CreateShortcut(shortcut, L"-old", 0, false));
  ASSERT_TRUE(shell::CreateShortcut(shortcut, L"", 1, false));
  const test::ShortcutContent content = ReadShortcut(shell::GetShortcutPath(shortcut));
  EXPECT_EQ(L"", content.arguments);
  EXPECT_EQ(1, content.iconIndex);
}

// The folder must not exist beforehand. That way the test shows CreateShortcut made it and
// DeleteShortcut removed it.
TEST_F(Shortcuts, FolderIconIsKeptInDesktopIniAndTidiedAwayWithTheLastShortcut) {
  const std::wstring subfolder = Unique(L"Icon folder");
  const shell::ShortcutSpec shortcut = Shortcut(CSIDL_COMMON_PROGRAMS, subfolder, Unique(L"Game"));
  const std::wstring folder = SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + subfolder;
  ASSERT_FALSE(core::PathExists(folder));
  // The last argument true asks for a folder icon, which must end up in Desktop.ini.
  ASSERT_TRUE(shell::CreateShortcut(shortcut, L"", 3, true));
  const std::string ini = test::ReadFileBytes(folder + L"\\Desktop.ini");
  ASSERT_FALSE(ini.empty());
  // Desktop.ini may be written in UTF-16; look for the target either way.
  const std::wstring iniText =
      ini.size() >= 2 && ini[0] == '\xff' && ini[1] == '\xfe'
          ? std::wstring(reinterpret_cast<const wchar_t*>(ini.data() + 2), (ini.size() - 2) / 2)
          : core::Utf8ToWide(ini) + core::AnsiToWide(ini);
  // In the UTF-16 branch, the two-byte FF FE mark is skipped and the remaining byte count is
  // halved: a 42-byte file gives 20 wide characters. Otherwise the UTF-8 and ANSI decodings are
  // joined, so a match in either one counts.
  EXPECT_NE(std::wstring::npos, iniText.find(L"game.exe")) << ini;
  ASSERT_TRUE(shell::DeleteShortcut(shortcut));
  // Removing the only shortcut must also remove the subfolder, even though Desktop.ini is still in
  // it.
  EXPECT_FALSE(core::PathExists(folder));
}

TEST_F(Shortcuts, TargetWithoutFolderGivesNoWorkingFolder) {
  shell::ShortcutSpec shortcut = Shortcut(CSIDL_DESKTOPDIRECTORY, L"", Unique(L"Bare"));
  // A bare file name with no folder part, so there is nothing to derive a working folder from.
  shortcut.target = L"game.exe";
  ASSERT_TRUE(shell::CreateShortcut(shortcut, L"", 0, false));
  const test::ShortcutContent content = ReadShortcut(shell::GetShortcutPath(shortcut));
  ASSERT_TRUE(content.loaded);
  EXPECT_EQ(L"", content.workingFolder);
}

TEST_F(Shortcuts, PathIsComputedWithoutTouchingTheFileSystem) {
  const std::wstring desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
  const std::wstring programs = SpecialFolder(CSIDL_PROGRAMS);
  struct PathCase {
    shell::ShortcutSpec shortcut;
    std::wstring expected;
  };
  // Spec fields are given in the order target, name, CSIDL and subfolder. An empty expected path
  // means the spec is refused: empty name, empty target, names or subfolders containing "..", the
  // drive-relative "C:My Game", and subfolders that are rooted or absolute.
  const PathCase cases[] = {
      {{target_, L"My Game", CSIDL_DESKTOPDIRECTORY, L""}, desktop + L"\\My Game.lnk"},
      {{target_, L"My Game", CSIDL_PROGRAMS, L"Brand X"}, programs + L"\\Brand X\\My Game.lnk"},
      {{target_, L"", CSIDL_DESKTOPDIRECTORY, L""}, L""},
      {{L"", L"My Game", CSIDL_DESKTOPDIRECTORY, L""}, L""},
      // A name or subfolder that would lead out of the special folder.
      {{target_, L"..\\..\\My Game", CSIDL_DESKTOPDIRECTORY, L""}, L""},
      {{target_, L"C:My Game", CSIDL_DESKTOPDIRECTORY, L""}, L""},
      {{target_, L"My Game", CSIDL_PROGRAMS, L".."}, L""},
      {{target_, L"My Game", CSIDL_PROGRAMS, L"Brand\\..\\.."}, L""},
      {{target_, L"My Game", CSIDL_PROGRAMS, L"C:\\Windows"}, L""},
      {{target_, L"My Game", CSIDL_PROGRAMS, L"\\Windows"}, L""},
  };
  for (const PathCase& c : cases) {
    // On a mismatch, the name and subfolder are printed as UTF-8 to identify the case.
    EXPECT_EQ(c.expected, shell::GetShortcutPath(c.shortcut)) << core::WideToUtf8(c.shortcut.name) << " / "
                                                          << core::WideToUtf8(c.shortcut.subfolder);
  }
  // The "Brand X" case produced a path, but computing it must not create the folder.
  EXPECT_FALSE(core::PathExists(programs + L"\\Brand X"));
}

TEST_F(Shortcuts, RefusedNamesCreateNothing) {
  shell::ShortcutSpec shortcut = Shortcut(CSIDL_DESKTOPDIRECTORY, L"", Unique(L"x"));
  // A name that climbs one level out of the desktop folder.
  shortcut.name = L"..\\" + Unique(L"escaped");
  EXPECT_FALSE(shell::CreateShortcut(shortcut, L"", 0, false));
  // The refused name must not have produced a file in the desktop folder's parent, where "..\\"
  // would have led.
  EXPECT_FALSE(core::PathExists(core::FolderOf(SpecialFolder(CSIDL_DESKTOPDIRECTORY)) + L"\\" +
                                Unique(L"escaped") + L".lnk"));
  shortcut.name.clear();
  // An empty name is refused as well.
  EXPECT_FALSE(shell::CreateShortcut(shortcut, L"", 0, false));
  shortcut.name = Unique(L"x");
  shortcut.target.clear();
  // Without a target, both creation and deletion of the spec fail.
  EXPECT_FALSE(shell::CreateShortcut(shortcut, L"", 0, false));
  EXPECT_FALSE(shell::DeleteShortcut(shortcut));
}

// What a shortcut's subfolder holds besides the shortcut when it is deleted.
enum class Leftover { kNothing, kDesktopIniOnly, kDesktopIniAndFile, kFile };

TEST_F(Shortcuts, DeletingTidiesTheSubfolderEvenWhenTheShortcutIsGone) {
  struct TidyCase {
    Leftover leftover;
    bool shortcutExists;
    bool folderStays;
  };
  // The subfolder must go whenever it holds nothing but Desktop.ini, whether or not the shortcut
  // was still there. A readme.txt next to it keeps the folder.
  const TidyCase cases[] = {{Leftover::kNothing, true, false},
                            {Leftover::kNothing, false, false},
                            {Leftover::kDesktopIniOnly, true, false},
                            {Leftover::kDesktopIniOnly, false, false},
                            {Leftover::kDesktopIniAndFile, false, true},
                            {Leftover::kFile, true, true}};
  int n = 0;
  for (const TidyCase& c : cases) {
    SCOPED_TRACE(n);
    // n is part of the subfolder name, so each case works in its own folder. It is incremented
    // after SCOPED_TRACE has used it.
    const std::wstring subfolder = Unique(L"Tidy " + std::to_wstring(n++));
    const shell::ShortcutSpec shortcut = Shortcut(CSIDL_PROGRAMS, subfolder, Unique(L"Game"));
    const std::wstring folder = SpecialFolder(CSIDL_PROGRAMS) + L"\\" + subfolder;
    // The folder is made first, so the cases without a shortcut still have a subfolder to tidy.
    ASSERT_TRUE(test::MakeFolder(folder));
    if (c.shortcutExists) {
      ASSERT_TRUE(shell::CreateShortcut(shortcut, L"", 0, false));
    }
    if (c.leftover == Leftover::kDesktopIniOnly || c.leftover == Leftover::kDesktopIniAndFile) {
      // The file is made hidden and system and the folder read-only. Deletion has to remove the
      // folder despite these attributes.
      ASSERT_TRUE(test::WriteFileBytes(folder + L"\\Desktop.ini", "[.ShellClassInfo]\r\n"));
      ::SetFileAttributesW((folder + L"\\Desktop.ini").c_str(),
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
      ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    if (c.leftover == Leftover::kFile || c.leftover == Leftover::kDesktopIniAndFile) {
      ASSERT_TRUE(test::WriteFileBytes(folder + L"\\readme.txt", "kept"));
    }
    // Deletion reports success even when the shortcut file was already missing.
    EXPECT_TRUE(shell::DeleteShortcut(shortcut));
    EXPECT_FALSE(core::PathExists(shell::GetShortcutPath(shortcut)));
    EXPECT_EQ(c.folderStays, core::PathExists(folder));
    if (c.folderStays) {
      // The unrelated file is left with its content intact.
      EXPECT_EQ("kept", test::ReadFileBytes(folder + L"\\readme.txt"));
    }
  }
}

TEST_F(Shortcuts, UninstallShortcutIsFoundInTheUsersOrAllUsersPrograms) {
  for (bool allUsers : {false, true}) {
    const int csidl = allUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS;
    const std::wstring subfolder = Unique(allUsers ? L"All" : L"Own");
    const shell::ShortcutSpec shortcut =
        Shortcut(csidl, subfolder, L"Uninstall " + Unique(L"Game"));
    // The shortcut named "Uninstall " plus the game name goes into the menu chosen by allUsers.
    ASSERT_TRUE(shell::CreateShortcut(shortcut, L"/uninstall", 0, false));
    // The other menu's shortcut of the same name stays.
    const shell::ShortcutSpec other = Shortcut(
        allUsers ? CSIDL_PROGRAMS : CSIDL_COMMON_PROGRAMS, subfolder, L"Uninstall " + Unique(L"Game"));
    ASSERT_TRUE(shell::CreateShortcut(other, L"/uninstall", 0, false));
    // The name is passed without the "Uninstall " prefix the created shortcut carries, and
    // allUsers picks which menu is searched.
    EXPECT_TRUE(shell::DeleteUninstallShortcut(target_, Unique(L"Game"), subfolder, allUsers));
    // The emptied subfolder of the chosen menu is gone, while the same-named shortcut in the other
    // menu survives and is then removed by hand.
    EXPECT_FALSE(core::PathExists(SpecialFolder(csidl) + L"\\" + subfolder));
    EXPECT_TRUE(core::FileExists(shell::GetShortcutPath(other)));
    ASSERT_TRUE(shell::DeleteShortcut(other));
  }
}

}  // namespace
