// Removing installations with the real assistant: what goes, what stays,
// the folders that are never removed whatever a slot says, and cancelling.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "shell/install_guard.h"
#include "assistant/operations_fixture.h"
#include "support/refused_folders.h"
#include "shell/shortcuts.h"
#include "core/assistant_protocol.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/registry.h"
#include "core/text.h"

namespace test {
namespace {

std::string Narrow(const std::wstring& text) { return core::WideToUtf8(text); }

int CountFiles(const std::wstring& folder) {
  int count = 0;
  WIN32_FIND_DATAW data;
  core::CScopedFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
  if (!find.IsValid()) return 0;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    count += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CountFiles(folder + L"\\" + name)
                                                                 : 1;
  } while (::FindNextFileW(find.Get(), &data));
  return count;
}

TEST_F(AssistantOperations, UninstallRemovesTheFilesTheSlotTheEntryAndTheShortcuts) {
  const std::wstring game = folder_ / L"Game";
  run_.inputs.iconCreatePrograms = true;
  run_.inputs.intAppChanges = {{L"Editor", L"data\\edit.exe", true}};
  RunFor(core::eLauncherCmd_Install, game);
  ASSERT_EQ(run_.Error(), 0u) << run_.AssistantLog();
  MakeInstallation(L"Game", 40);
  // The launcher's list of the applications it installed.
  core::AssistantIconEntry record = {};
  core::SetField(record.Name, L"Editor");
  core::SetField(record.Exec, L"data\\edit.exe");
  ASSERT_TRUE(WriteFileBytes(game + L"\\applist.dat",
                             std::string(reinterpret_cast<const char*>(&record), 652)));
  const std::wstring shortcut =
      shell::GetShortcutPath({game + L"\\data\\edit.exe", L"Editor", CSIDL_COMMON_PROGRAMS, fullName_});
  EXPECT_TRUE(core::FileExists(shortcut)) << Narrow(shortcut);
  ASSERT_TRUE(EntryExists(0));

  RunFor(core::eLauncherCmd_Uninstall, game);
  EXPECT_EQ(run_.Error(), 0u) << run_.AssistantLog();
  EXPECT_FALSE(core::PathExists(game));
  EXPECT_EQ(Slot(0), L"");
  EXPECT_FALSE(EntryExists(0));
  EXPECT_FALSE(core::PathExists(core::FolderOf(shortcut)));
  ASSERT_FALSE(run_.Progress().empty());
  EXPECT_EQ(run_.Progress().front(), 0);
  EXPECT_EQ(run_.Progress().back(), 100);
}

TEST_F(AssistantOperations, UninstallingAFolderWithoutASlotTouchesNothing) {
  const std::wstring other = MakeInstallation(L"Other");
  SetSlot(0, other);
  const std::wstring game = MakeInstallation(L"Game", 5);
  RunFor(core::eLauncherCmd_Uninstall, game);
  EXPECT_EQ(run_.Error(), 0u);
  EXPECT_EQ(CountFiles(game), 6);
  EXPECT_EQ(CountFiles(other), 4);
  EXPECT_EQ(Narrow(Slot(0)), Narrow(other));
  EXPECT_TRUE(run_.Progress().empty());
}

TEST_F(AssistantOperations, AFolderGivenAsADriveFailsWithTwoAndKeepsItsSlotAndEntry) {
  SetSlot(0, L"C:");
  {
    core::CRegKey entry;
    ASSERT_TRUE(entry.Create(HKEY_LOCAL_MACHINE,
                             L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                                 fullName_ + L" 0"));
  }
  RunFor(core::eLauncherCmd_Uninstall, L"C:");
  EXPECT_EQ(run_.Error(), 2u) << run_.AssistantLog();
  EXPECT_EQ(Slot(0), L"C:");
  EXPECT_TRUE(EntryExists(0));
}

// A file held open without delete sharing stays, and with it its folders;
// everything else goes, the launcher file last.
TEST_F(AssistantOperations, AFileInUseKeepsTheFolderAndEverythingElseGoes) {
  const std::wstring game = MakeInstallation(L"Game", 6);
  SetSlot(0, game);
  core::CFileT<wchar_t> held =
      core::OpenFile(game + L"\\data\\file 1.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_TRUE(held.IsOpen());
  RunFor(core::eLauncherCmd_Uninstall, game);
  EXPECT_EQ(run_.Error(), 0u) << run_.AssistantLog();
  EXPECT_TRUE(core::FileExists(game + L"\\data\\file 1.bin"));
  EXPECT_EQ(CountFiles(game), 1);
  EXPECT_FALSE(core::PathExists(game + L"\\Launcher.exe"));
  EXPECT_EQ(Slot(0), L"");
}

TEST_F(AssistantOperations, AFolderWithoutTheLauncherFileIsNotDeleted) {
  const std::wstring game = MakeInstallation(L"Game", 4);
  ASSERT_TRUE(::DeleteFileW((game + L"\\Launcher.exe").c_str()));
  SetSlot(0, game);
  RunFor(core::eLauncherCmd_Uninstall, game);
  EXPECT_EQ(run_.Error(), 2u) << run_.AssistantLog();
  EXPECT_EQ(CountFiles(game), 4);
  EXPECT_EQ(Narrow(Slot(0)), Narrow(game));
}

// Every folder that a slot may name but that is never an installation, in
// the Wine prefix (whose user folders are folders of the prefix, not links
// to the host). Each holds a marker file for the test's duration, which
// must survive the uninstallation.
TEST_F(AssistantOperations, SystemAndUserFoldersInASlotAreNeverDeleted) {
  for (const RefusedFolder& c : RefusedFolders()) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(UnsafeForDeletionTests(c.folder), "");
    // The guard itself first, in this process: an assistant is only asked
    // once it is known to refuse.
    ASSERT_NE(shell::CheckInstallationFolder(c.folder, L"Launcher.exe"),
              shell::FolderVerdict::Accepted)
        << Narrow(c.folder);
    ASSERT_NE(shell::CheckRightsFolder(c.folder), shell::FolderVerdict::Accepted);
    const std::wstring marker = c.folder + L"\\launcher test marker " + tag_ + L".txt";
    ASSERT_TRUE(WriteFileBytes(marker, "keep")) << Narrow(marker);
    SetSlot(0, c.folder);
    RunFor(core::eLauncherCmd_Uninstall, c.folder);
    EXPECT_EQ(run_.Error(), 2u) << run_.AssistantLog();
    EXPECT_TRUE(core::FileExists(marker)) << Narrow(marker);
    EXPECT_EQ(Narrow(Slot(0)), Narrow(c.folder));
    ::DeleteFileW(marker.c_str());
  }
}

TEST_F(AssistantOperations, RightsAreNotOpenedOnASystemFolder) {
  wchar_t windows[MAX_PATH] = {};
  ASSERT_TRUE(::GetWindowsDirectoryW(windows, MAX_PATH));
  RunFor(core::eLauncherCmd_GetRights, windows);
  EXPECT_EQ(run_.Error(), 4u) << run_.AssistantLog();
}

const int kCancelFiles = 5000;

TEST_F(AssistantOperations, CancelDuringTheDeletionStopsItAndKeepsTheSlot) {
  const std::wstring game = MakeInstallation(L"Game", kCancelFiles - 1);
  SetSlot(0, game);
  ASSERT_EQ(CountFiles(game), kCancelFiles);
  run_.inputs.installFolder = game;
  ASSERT_TRUE(run_.Start(core::eLauncherCmd_Uninstall));
  // Past the rights (the first half of the progress) into the deletion.
  ASSERT_TRUE(run_.PumpUntil(
      [this] { return !run_.Progress().empty() && run_.Progress().back() >= 60; }, 90000))
      << run_.AssistantLog();
  EXPECT_TRUE(run_.Cancel());
  ASSERT_TRUE(run_.Finish());
  const int left = CountFiles(game);
  EXPECT_EQ(run_.Error(), 0u);
  EXPECT_GT(left, 0);
  EXPECT_LT(left, kCancelFiles);
  EXPECT_TRUE(core::FileExists(game + L"\\Launcher.exe"));
  EXPECT_EQ(Narrow(Slot(0)), Narrow(game));
  EXPECT_LT(run_.Progress().back(), 99);
}

}  // namespace
}  // namespace test
