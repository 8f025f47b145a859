// Renaming installations with the real assistant: the folder moved beside
// itself (or refused, with nothing moved), the slot and uninstall entry that
// follow it, the old shortcuts removed, and the progress the launcher sees.
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "assistant/install_slots.h"
#include "assistant/operations_fixture.h"
#include "assistant/uninstall_entry.h"
#include "core/assistant_protocol.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/registry.h"
#include "core/text.h"
#include "shell/folder_tree.h"
#include "shell/shortcuts.h"

namespace test {
namespace {

std::string Narrow(const std::wstring& text) { return core::WideToUtf8(text); }

// A folder made for one test and removed with its content at its end.
struct FolderOfTheTest {
  explicit FolderOfTheTest(const std::wstring& folder) : path(folder) { MakeFolder(path); }
  ~FolderOfTheTest() { shell::RemoveFolderTree(path); }
  std::wstring path;
};

class RenameOperations : public AssistantOperations {
 protected:
  RenameOperations()
      : oldLongName_(L"Talvex Old " + tag_), oldRegPath_(regPath_ + L" Old") {}
  ~RenameOperations() override {
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, oldRegPath_.c_str());
    for (int slot = 0; slot < assistant::kSlotCount; ++slot)
      ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, assistant::UninstallKeyPath(oldLongName_, slot).c_str());
  }

  // Runs the renaming of source to destination; oldRegPath empty when the
  // registry path stays.
  void Rename(const std::wstring& source, const std::wstring& destination,
              const std::wstring& oldRegPath) {
    run_.inputs.renameArguments = L"\"" + destination + L"\" \"talvex\" \"" + oldLongName_ +
                                  L"\" \"" + oldRegPath + L"\" \"Old Icon\" 5";
    RunFor(core::eLauncherCmd_SetLongName, source);
  }

  void WriteOldEntry(int slot) {
    core::CRegKey entry;
    ASSERT_TRUE(entry.Create(HKEY_LOCAL_MACHINE, assistant::UninstallKeyPath(oldLongName_, slot)));
    ASSERT_TRUE(entry.WriteString(L"DisplayName", oldLongName_));
  }
  bool OldEntryExists(int slot) const {
    core::CRegKey key;
    return key.Open(HKEY_LOCAL_MACHINE, assistant::UninstallKeyPath(oldLongName_, slot));
  }
  std::wstring OldSlot(int slot) const {
    core::CRegKey key;
    std::wstring value;
    if (key.Open(HKEY_LOCAL_MACHINE, oldRegPath_ + L"\\Install"))
      key.ReadString(assistant::SlotValueName(slot).c_str(), &value);
    return value;
  }
  // Whether values appear in sequence in the order of allowed (the
  // throttle may drop any of them but the first and the last).
  static bool InOrderWithin(const std::vector<int>& values, const std::vector<int>& allowed) {
    auto at = allowed.begin();
    for (int value : values) {
      at = std::find(at, allowed.end(), value);
      if (at == allowed.end()) return false;
      ++at;
    }
    return true;
  }

  std::wstring oldLongName_;
  std::wstring oldRegPath_;
};

TEST_F(RenameOperations, ACaseOnlyDifferenceMovesNothingAndStillRegisters) {
  const std::wstring game = MakeInstallation(L"Game");
  SetSlot(0, game);
  WriteOldEntry(0);
  const std::wstring upper = folder_ / L"GAME";
  Rename(game, upper, L"");
  EXPECT_EQ(run_.Error(), 0u) << run_.AssistantLog();
  EXPECT_TRUE(core::FileExists(game + L"\\file 0.bin"));
  EXPECT_EQ(Narrow(Slot(0)), Narrow(upper));
  EXPECT_FALSE(OldEntryExists(0));
  EXPECT_EQ(Narrow(EntryValue(0, L"InstallLocation")), Narrow(upper));
  EXPECT_EQ(run_.Progress().back(), 100);
}

// A destination of the new name is cleared only when it holds nothing but
// what an installation leaves; a refused one stops the renaming before
// anything moves.
TEST_F(RenameOperations, AnExistingDestinationIsClearedOnlyWhenItIsALeftover) {
  const struct {
    const char* name;
    std::vector<const wchar_t*> files;
    bool moved;
  } cases[] = {
      {"an empty folder", {}, true},
      {"a removed installation's leftovers",
       {L"Launcher.exe", L"Launcher.log", L"CUD.dat", L"logs\\launcher 1.log", L"tmp\\pack.part"},
       true},
      {"a player's file", {L"Launcher.exe", L"notes.txt"}, false},
      {"a player's folder", {L"saves\\one.sav"}, false},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring number = std::to_wstring(index++);
    const std::wstring game = MakeInstallation(L"Game " + number);
    ASSERT_TRUE(WriteFileBytes(game + L"\\guest.dat", ""));
    const std::wstring destination = folder_ / (L"New " + number);
    ASSERT_TRUE(MakeFolder(destination));
    for (const wchar_t* file : c.files) {
      MakeFolder(core::FolderOf(destination + L"\\" + file));
      ASSERT_TRUE(WriteFileBytes(destination + L"\\" + file, "old"));
    }
    Rename(game, destination, L"");
    EXPECT_EQ(run_.Error(), c.moved ? 0u : 1u) << run_.AssistantLog();
    EXPECT_EQ(core::FolderExists(game), !c.moved);
    EXPECT_EQ(core::FileExists(destination + L"\\file 0.bin"), c.moved);
    if (!c.moved) {
      for (const wchar_t* file : c.files)
        EXPECT_TRUE(core::FileExists(destination + L"\\" + file)) << Narrow(file);
    }
  }
}

TEST_F(RenameOperations, ADestinationOutsideTheParentFolderIsRefused) {
  const std::wstring game = MakeInstallation(L"Game");
  const std::wstring destinations[] = {
      folder_ / L"..\\Elsewhere", folder_ / L"Game\\Inside", folder_ / L"...",
      folder_ / L"Other\\New", L"C:\\Talvex Renamed", L"New Name",
  };
  for (const std::wstring& destination : destinations) {
    SCOPED_TRACE(Narrow(destination));
    Rename(game, destination, L"");
    EXPECT_EQ(run_.Error(), 1u) << run_.AssistantLog();
    EXPECT_TRUE(core::FileExists(game + L"\\file 0.bin"));
    // "..." names the parent itself: only what would have moved is looked for.
    EXPECT_FALSE(core::FileExists(destination + L"\\file 0.bin"));
    EXPECT_NE(run_.AssistantLog().find("refused"), std::string::npos);
  }
}

// The move is tried ten times, 250 ms apart, with progress 11 to 20. Wine
// moves a folder with open files in it, so the folder itself is held open
// without sharing its deletion, as a player's program in it holds it on
// Windows.
TEST_F(RenameOperations, AFolderInUseStopsTheMoveAfterTenTries) {
  const std::wstring game = MakeInstallation(L"Game");
  core::CScopedFileHandle held(::CreateFileW(game.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(held.IsValid());
  const std::wstring destination = folder_ / L"New";
  Rename(game, destination, L"");
  EXPECT_EQ(run_.Error(), 1u) << run_.AssistantLog();
  EXPECT_EQ(run_.Progress(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  EXPECT_TRUE(core::FileExists(game + L"\\data\\file 1.bin"));
  EXPECT_FALSE(core::PathExists(destination));
  EXPECT_NE(run_.AssistantLog().find("result fail"), std::string::npos);
}

// A portable installation keeps no registry data: it is moved and loses
// every shortcut into its old folder, nothing else.
TEST_F(RenameOperations, APortableInstallationIsMovedWithoutTheRegistry) {
  // Shortcuts point into it: Wine keeps their targets in the ANSI code
  // page, which the fixture's folder name leaves.
  const FolderOfTheTest ansi(core::FolderOf(folder_.Path()) + L"\\rename test " + tag_);
  const std::wstring& root = ansi.path;
  ASSERT_TRUE(core::FolderExists(root));
  const std::wstring game = root + L"\\Game";
  ASSERT_TRUE(MakeFolder(game));
  ASSERT_TRUE(WriteFileBytes(game + L"\\Launcher.exe", "launcher"));
  ASSERT_TRUE(WriteFileBytes(game + L"\\guest.dat", ""));
  ASSERT_TRUE(WriteFileBytes(game + L"\\Editor.exe", "editor"));
  // The launcher's, one in the Programs menu itself as an older portable
  // installer made it, and an application's.
  const shell::ShortcutSpec shortcuts[] = {
      {game + L"\\Launcher.exe", L"Talvex Old Desktop " + tag_, CSIDL_DESKTOPDIRECTORY, L""},
      {game + L"\\Launcher.exe", L"Talvex Old", CSIDL_PROGRAMS, oldLongName_},
      {game + L"\\Launcher.exe", L"Uninstall Talvex Old " + tag_, CSIDL_PROGRAMS, L""},
      {game + L"\\Editor.exe", L"Talvex Old Editor " + tag_, CSIDL_DESKTOPDIRECTORY, L""},
  };
  for (const auto& shortcut : shortcuts) ASSERT_TRUE(shell::CreateShortcut(shortcut, L"", 0, false));
  const std::wstring destination = root + L"\\New";
  Rename(game, destination, L"");
  EXPECT_EQ(run_.Error(), 0u) << run_.AssistantLog();
  EXPECT_FALSE(core::PathExists(game));
  EXPECT_TRUE(core::FileExists(destination + L"\\guest.dat"));
  for (const auto& shortcut : shortcuts)
    EXPECT_FALSE(core::PathExists(shell::GetShortcutPath(shortcut))) << Narrow(shortcut.name);
  EXPECT_FALSE(core::PathExists(shell::ShortcutFolder(CSIDL_PROGRAMS, oldLongName_)));
  core::CRegKey key;
  EXPECT_FALSE(key.Open(HKEY_LOCAL_MACHINE, regPath_));
  EXPECT_FALSE(EntryExists(0));
  EXPECT_EQ(run_.Progress().front(), 10);
  EXPECT_EQ(run_.Progress().back(), 100);
}

// A new registry path: the old entry and slot go, the new folder is
// registered like a new installation under the new path.
TEST_F(RenameOperations, AnOldRegistryPathLosesItsSlotAndEntry) {
  const std::wstring game = MakeInstallation(L"Game");
  {
    core::CRegKey install;
    ASSERT_TRUE(install.Create(HKEY_LOCAL_MACHINE, oldRegPath_ + L"\\Install"));
    ASSERT_TRUE(install.WriteString(L"Directory", folder_ / L"Other"));
    ASSERT_TRUE(install.WriteString(L"Directory1", game));
  }
  WriteOldEntry(1);
  WriteOldEntry(0);
  ASSERT_TRUE(WriteFileBytes(game + L"\\addpkg.dat", "x"));
  const std::wstring destination = folder_ / L"New";
  Rename(game, destination, oldRegPath_);
  EXPECT_EQ(run_.Error(), 0u) << run_.AssistantLog();
  EXPECT_TRUE(core::FileExists(destination + L"\\file 0.bin"));
  EXPECT_FALSE(OldEntryExists(1));
  EXPECT_TRUE(OldEntryExists(0)) << "another installation's entry stays";
  EXPECT_EQ(OldSlot(1), L"");
  EXPECT_EQ(Narrow(OldSlot(0)), Narrow(folder_ / L"Other"));
  EXPECT_EQ(Narrow(Slot(0)), Narrow(destination));
  EXPECT_EQ(Narrow(EntryValue(0, L"InstallLocation")), Narrow(destination));
  EXPECT_FALSE(core::PathExists(destination + L"\\addpkg.dat"));
  const std::vector<int>& progress = run_.Progress();
  EXPECT_EQ(progress.front(), 10);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(InOrderWithin(progress, {10, 11, 80, 90, 10, 15, 70, 80, 95, 100}))
      << ::testing::PrintToString(progress);
}

// The registry path stays: the source's slot becomes the new folder's and
// its entry is written anew under the new name, so none names the old one.
// Registering a slot again reports no progress of its own.
TEST_F(RenameOperations, TheSameRegistryPathKeepsTheSlotForTheNewFolder) {
  const std::wstring game = MakeInstallation(L"Game");
  SetSlot(0, folder_ / L"Other");
  MakeInstallation(L"Other");
  SetSlot(2, game);
  WriteOldEntry(2);
  const std::wstring destination = folder_ / L"New";
  Rename(game, destination, L"");
  EXPECT_EQ(run_.Error(), 0u) << run_.AssistantLog();
  EXPECT_EQ(Narrow(Slot(2)), Narrow(destination));
  EXPECT_EQ(Slot(1), L"");
  EXPECT_FALSE(OldEntryExists(2));
  EXPECT_EQ(Narrow(EntryValue(2, L"InstallLocation")), Narrow(destination));
  EXPECT_EQ(Narrow(EntryValue(2, L"DisplayName")), Narrow(fullName_ + L" (3)"));
  const std::vector<int>& progress = run_.Progress();
  EXPECT_EQ(progress.front(), 10);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(InOrderWithin(progress, {10, 11, 80, 90, 100})) << ::testing::PrintToString(progress);
}

}  // namespace
}  // namespace test
