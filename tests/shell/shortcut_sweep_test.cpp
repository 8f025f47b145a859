#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "shell/shell_fixture.h"
#include "shell/shell_link.h"
#include "shell/shortcuts.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "support/temp_folder.h"

namespace {

using test::SpecialFolder;

class DeleteAllShortcuts : public test::ShellFolders {
 protected:
  // A shortcut whose stored target is exactly storedTarget, written through
  // the shell link without any of our own normalising.
  void WriteStored(const shell::ShortcutSpec& shortcut, const std::wstring& storedTarget) {
    const std::wstring path = shell::GetShortcutPath(shortcut);
    ASSERT_FALSE(path.empty());
    ::CreateDirectoryW(core::FolderOf(path).c_str(), nullptr);
    core::CScopedComInit com;
    shell::ShellLink object;
    ASSERT_TRUE(shell::MakeShellLink(&object));
    ASSERT_HRESULT_SUCCEEDED(object.link.Get()->SetPath(storedTarget.c_str()));
    ASSERT_HRESULT_SUCCEEDED(object.file.Get()->Save(path.c_str(), TRUE));
  }

  std::wstring Upper(std::wstring text) {
    ::CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
  }
  std::wstring Replaced(std::wstring text, wchar_t from, const std::wstring& to) {
    std::wstring out;
    for (wchar_t c : text) out += c == from ? to : std::wstring(1, c);
    return out;
  }
};

TEST_F(DeleteAllShortcuts, ShortcutsOfOneTargetGoWhateverTheirNamesAndOthersStay) {
  const std::wstring programs = Unique(L"Programs");
  const shell::ShortcutSpec gone[] = {
      Shortcut(CSIDL_DESKTOPDIRECTORY, L"", Unique(L"Desktop one")),
      Shortcut(CSIDL_DESKTOPDIRECTORY, L"", Unique(L"Desktop two")),
      Shortcut(CSIDL_COMMON_DESKTOPDIRECTORY, L"", Unique(L"Public")),
      Shortcut(CSIDL_STARTMENU, L"", Unique(L"Start")),
      Shortcut(CSIDL_COMMON_STARTMENU, L"", Unique(L"Common start")),
      Shortcut(CSIDL_PROGRAMS, programs, Unique(L"Own programs")),
      Shortcut(CSIDL_COMMON_PROGRAMS, programs, Unique(L"Common programs"))};
  for (const shell::ShortcutSpec& shortcut : gone) ASSERT_TRUE(shell::CreateShortcut(shortcut, L"", 0, true));
  ASSERT_TRUE(core::PathExists(SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + programs +
                               L"\\Desktop.ini"));
  // Shortcuts of another file, and shortcuts of the file in folders that are
  // not searched: a subfolder of the desktop, another Programs subfolder.
  shell::ShortcutSpec other = Shortcut(CSIDL_DESKTOPDIRECTORY, L"", Unique(L"Other"));
  other.target = folder_ + L"\\editor.exe";
  const shell::ShortcutSpec kept[] = {
      other, Shortcut(CSIDL_DESKTOPDIRECTORY, Unique(L"Desktop folder"), Unique(L"Nested")),
      Shortcut(CSIDL_PROGRAMS, Unique(L"Elsewhere"), Unique(L"Elsewhere"))};
  for (const shell::ShortcutSpec& shortcut : kept) ASSERT_TRUE(shell::CreateShortcut(shortcut, L"", 0, false));

  EXPECT_TRUE(shell::DeleteAllShortcuts(target_, programs));
  for (const shell::ShortcutSpec& shortcut : gone)
    EXPECT_FALSE(core::PathExists(shell::GetShortcutPath(shortcut))) << core::WideToUtf8(shortcut.name);
  for (const shell::ShortcutSpec& shortcut : kept)
    EXPECT_TRUE(core::FileExists(shell::GetShortcutPath(shortcut))) << core::WideToUtf8(shortcut.name);
  // The Programs subfolders held only the folder icon afterwards.
  EXPECT_FALSE(core::PathExists(SpecialFolder(CSIDL_PROGRAMS) + L"\\" + programs));
  EXPECT_FALSE(core::PathExists(SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + programs));
}

TEST_F(DeleteAllShortcuts, StoredTargetsDifferingInCaseQuotesAndSlashesAreFound) {
  const std::wstring spellings[] = {
      Upper(target_), L"\"" + target_ + L"\"", Replaced(target_, L'\\', L"/"),
      Replaced(target_, L'\\', L"\\\\")};
  std::vector<shell::ShortcutSpec> specs;
  int n = 0;
  for (const std::wstring& stored : spellings) {
    specs.push_back(Shortcut(CSIDL_DESKTOPDIRECTORY, L"", Unique(L"Spelling " + std::to_wstring(n++))));
    WriteStored(specs.back(), stored);
    ASSERT_TRUE(core::FileExists(shell::GetShortcutPath(specs.back())));
  }
  EXPECT_TRUE(shell::DeleteAllShortcuts(target_, Unique(L"Programs")));
  for (const shell::ShortcutSpec& shortcut : specs)
    EXPECT_FALSE(core::PathExists(shell::GetShortcutPath(shortcut))) << core::WideToUtf8(shortcut.name);
}

TEST_F(DeleteAllShortcuts, TheProgramsFolderItselfIsNeverTidied) {
  // An empty or climbing Programs subfolder name must not make the
  // Programs menu a folder to tidy and remove.
  const shell::ShortcutSpec shortcut = Shortcut(CSIDL_DESKTOPDIRECTORY, L"", Unique(L"Game"));
  ASSERT_TRUE(shell::CreateShortcut(shortcut, L"", 0, false));
  EXPECT_TRUE(shell::DeleteAllShortcuts(target_, L""));
  EXPECT_TRUE(shell::DeleteAllShortcuts(target_, L".."));
  EXPECT_FALSE(core::PathExists(shell::GetShortcutPath(shortcut)));
  EXPECT_TRUE(core::PathExists(SpecialFolder(CSIDL_PROGRAMS)));
  EXPECT_TRUE(core::PathExists(SpecialFolder(CSIDL_COMMON_PROGRAMS)));
  EXPECT_FALSE(shell::DeleteAllShortcuts(L"", Unique(L"Programs")));
}

class DeleteInstallationShortcuts : public DeleteAllShortcuts {};

// An installation's shortcuts go whatever their names, in the Programs
// menus themselves as in the group and in the extra folder; shortcuts to
// anything outside the folder stay, a folder whose name only begins the
// same way included.
TEST_F(DeleteInstallationShortcuts, EveryShortcutIntoTheFolderGoesAndNoOther) {
  const std::wstring group = Unique(L"Group");
  const std::wstring extra = folder_ + L" desktop";
  ASSERT_TRUE(test::MakeFolder(extra));
  Forget(extra);
  const std::wstring editor = folder_ + L"\\data\\editor.exe";
  ASSERT_TRUE(test::MakeFolder(folder_ + L"\\data"));
  ASSERT_TRUE(test::WriteFileBytes(editor, "MZ"));
  const std::wstring sibling = folder_ + L" old\\game.exe";
  ASSERT_TRUE(test::MakeFolder(core::FolderOf(sibling)));
  ASSERT_TRUE(test::WriteFileBytes(sibling, "MZ"));
  Forget(core::FolderOf(sibling));

  auto with = [](shell::ShortcutSpec shortcut, const std::wstring& target) {
    shortcut.target = target;
    return shortcut;
  };
  const shell::ShortcutSpec gone[] = {
      Shortcut(CSIDL_DESKTOPDIRECTORY, L"", Unique(L"Desktop")),
      Shortcut(CSIDL_STARTMENU, L"", Unique(L"Start")),
      Shortcut(CSIDL_PROGRAMS, L"", Unique(L"Programs menu")),
      with(Shortcut(CSIDL_PROGRAMS, L"", Unique(L"Editor")), editor),
      Shortcut(CSIDL_COMMON_PROGRAMS, L"", Unique(L"Common programs menu")),
      Shortcut(CSIDL_PROGRAMS, group, Unique(L"Grouped")),
      with(Shortcut(CSIDL_COMMON_PROGRAMS, group, Unique(L"Grouped editor")), editor),
      with(Shortcut(CSIDL_COMMON_DESKTOPDIRECTORY, L"", Unique(L"Folder")), folder_)};
  for (const shell::ShortcutSpec& shortcut : gone)
    ASSERT_TRUE(shell::CreateShortcut(shortcut, L"", 0, !shortcut.subfolder.empty()))
        << core::WideToUtf8(shortcut.name);
  const std::wstring inExtra = extra + L"\\" + Unique(L"Extra") + L".lnk";
  ASSERT_TRUE(core::PathExists(shell::GetShortcutPath(gone[0])));
  ASSERT_TRUE(::CopyFileW(shell::GetShortcutPath(gone[0]).c_str(), inExtra.c_str(), FALSE));
  const shell::ShortcutSpec kept[] = {
      with(Shortcut(CSIDL_PROGRAMS, L"", Unique(L"Sibling")), sibling),
      with(Shortcut(CSIDL_DESKTOPDIRECTORY, L"", Unique(L"Sibling desktop")), sibling),
      Shortcut(CSIDL_PROGRAMS, Unique(L"Elsewhere"), Unique(L"Elsewhere")),
      Shortcut(CSIDL_DESKTOPDIRECTORY, Unique(L"Desktop folder"), Unique(L"Nested"))};
  for (const shell::ShortcutSpec& shortcut : kept)
    ASSERT_TRUE(shell::CreateShortcut(shortcut, L"", 0, false)) << core::WideToUtf8(shortcut.name);

  EXPECT_TRUE(shell::DeleteInstallationShortcuts(folder_ + L"\\", group, extra));
  for (const shell::ShortcutSpec& shortcut : gone)
    EXPECT_FALSE(core::PathExists(shell::GetShortcutPath(shortcut))) << core::WideToUtf8(shortcut.name);
  EXPECT_FALSE(core::PathExists(inExtra));
  for (const shell::ShortcutSpec& shortcut : kept)
    EXPECT_TRUE(core::FileExists(shell::GetShortcutPath(shortcut))) << core::WideToUtf8(shortcut.name);
  EXPECT_FALSE(core::PathExists(SpecialFolder(CSIDL_PROGRAMS) + L"\\" + group));
  EXPECT_FALSE(core::PathExists(SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + group));
}

// The user's own sweep leaves the shortcuts of all users alone, in the
// group as in the menus themselves.
TEST_F(DeleteInstallationShortcuts, TheUsersOwnSweepLeavesAllUsersShortcuts) {
  const std::wstring group = Unique(L"Group");
  const shell::ShortcutSpec gone[] = {Shortcut(CSIDL_DESKTOPDIRECTORY, L"", Unique(L"Desktop")),
                                      Shortcut(CSIDL_STARTMENU, L"", Unique(L"Start")),
                                      Shortcut(CSIDL_PROGRAMS, L"", Unique(L"Programs menu")),
                                      Shortcut(CSIDL_PROGRAMS, group, Unique(L"Grouped"))};
  const shell::ShortcutSpec kept[] = {
      Shortcut(CSIDL_COMMON_DESKTOPDIRECTORY, L"", Unique(L"Common desktop")),
      Shortcut(CSIDL_COMMON_STARTMENU, L"", Unique(L"Common start")),
      Shortcut(CSIDL_COMMON_PROGRAMS, L"", Unique(L"Common programs menu")),
      Shortcut(CSIDL_COMMON_PROGRAMS, group, Unique(L"Common grouped"))};
  for (const auto* shortcuts : {&gone, &kept})
    for (const shell::ShortcutSpec& shortcut : *shortcuts)
      ASSERT_TRUE(shell::CreateShortcut(shortcut, L"", 0, false)) << core::WideToUtf8(shortcut.name);

  EXPECT_TRUE(shell::DeleteInstallationShortcuts(folder_, group, L"",
                                                 shell::ShortcutOwners::kUserOnly));
  for (const shell::ShortcutSpec& shortcut : gone)
    EXPECT_FALSE(core::PathExists(shell::GetShortcutPath(shortcut))) << core::WideToUtf8(shortcut.name);
  for (const shell::ShortcutSpec& shortcut : kept)
    EXPECT_TRUE(core::FileExists(shell::GetShortcutPath(shortcut))) << core::WideToUtf8(shortcut.name);
  EXPECT_FALSE(core::PathExists(SpecialFolder(CSIDL_PROGRAMS) + L"\\" + group));
}

// A drive's root would hold every shortcut of the drive: nothing is
// searched for it.
TEST_F(DeleteInstallationShortcuts, ADriveRootIsNeverSwept) {
  const shell::ShortcutSpec shortcut = Shortcut(CSIDL_PROGRAMS, L"", Unique(L"Game"));
  ASSERT_TRUE(shell::CreateShortcut(shortcut, L"", 0, false));
  const std::wstring drive = folder_.substr(0, 2);  // "C:"
  for (const std::wstring& root : {drive, drive + L"\\", drive + L"/", std::wstring()}) {
    SCOPED_TRACE(core::WideToUtf8(root));
    EXPECT_FALSE(shell::DeleteInstallationShortcuts(root, Unique(L"Group"), L""));
  }
  EXPECT_TRUE(core::FileExists(shell::GetShortcutPath(shortcut)));
}

}  // namespace
