// The assistant's building blocks in this process: slot names, the folder
// guard against the prefix's real system and user folders, and the tree
// deletion with its launcher file, links and cancelling.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "shell/delete_tree.h"
#include "shell/install_guard.h"
#include "assistant/install_slots.h"
#include "assistant/rename_request.h"
#include "core/file.h"
#include "core/text.h"
#include "support/native_process.h"
#include "support/temp_folder.h"

namespace {

// UTF-8 copies make mismatches print readably.
std::string Narrow(const std::wstring& text) { return core::WideToUtf8(text); }

// Quotes are stripped, forward slashes become backslashes and runs of separators collapse; an
// empty folder stays empty. Slot 0's value carries no number, and the shown name numbers from slot
// 1 as the slot plus one, so slot 9 shows "(10)" while -1 and 0 show none.
TEST(InstallSlots, FoldersAreNormalisedAndNamesCarryTheSlot) {
  const struct {
    const wchar_t* stored;
    const wchar_t* normalised;
  } folders[] = {
      {L"C:\\Games\\Talvex", L"C:\\Games\\Talvex"},
      {L"\"C:\\Games\\Talvex\"", L"C:\\Games\\Talvex"},
      {L"C:/Games//Talvex", L"C:\\Games\\Talvex"},
      {L"C:\\\\\\\\Games\\\\\\Talvex", L"C:\\Games\\Talvex"},
      {L"", L""},
  };
  for (const auto& f : folders)
    EXPECT_EQ(Narrow(assistant::NormaliseFolder(f.stored)), Narrow(f.normalised));
  EXPECT_EQ(assistant::SlotValueName(0), L"Directory");
  EXPECT_EQ(assistant::SlotValueName(9), L"Directory9");
  EXPECT_EQ(assistant::UninstallKeyName(L"Talvex", 0), L"Talvex 0");
  EXPECT_EQ(assistant::UninstallKeyName(L"Talvex", 1), L"Talvex 1");
  EXPECT_EQ(assistant::ShownName(L"Talvex", -1), L"Talvex");
  EXPECT_EQ(assistant::ShownName(L"Talvex", 0), L"Talvex");
  EXPECT_EQ(assistant::ShownName(L"Talvex", 1), L"Talvex (2)");
  EXPECT_EQ(assistant::ShownName(L"Talvex", 9), L"Talvex (10)");
}

TEST(RenameRequest, TheNewFolderMustBeAFolderBesideTheOld) {
  // Five quoted fields and then a number, taken in order; the number is not checked here.
  const assistant::RenameRequest parsed = assistant::ParseRenameArguments(
      L"\"C:\\Games\\New\" \"talvex\" \"Old Game\" \"Software\\Old\" \"Old Icon\" 7");
  EXPECT_EQ(parsed.destination, L"C:\\Games\\New");
  EXPECT_EQ(parsed.oldShortName, L"talvex");
  EXPECT_EQ(parsed.oldLongName, L"Old Game");
  EXPECT_EQ(parsed.oldRegPath, L"Software\\Old");
  EXPECT_EQ(parsed.oldIconName, L"Old Icon");
  // CutFolder keeps the trailing backslash, and a name without one gives an empty parent.
  EXPECT_EQ(assistant::CutFolder(L"C:\\Games\\Old"), L"C:\\Games\\");
  EXPECT_EQ(assistant::CutFolder(L"Old"), L"");
  // Only a plain name directly inside the parent counts, drive and parent compared without case;
  // dots, a trailing space, a nested path, a forward slash, a drive prefix, another drive, a
  // parent lacking its separator and a relative name are all refused.
  const struct {
    const wchar_t* destination;
    bool sibling;
  } cases[] = {
      {L"C:\\Games\\New", true},
      {L"c:\\games\\New Name (2)", true},
      {L"C:\\Games\\", false},
      {L"C:\\Games\\..", false},
      {L"C:\\Games\\...", false},
      {L"C:\\Games\\New ", false},
      {L"C:\\Games\\..\\Windows", false},
      {L"C:\\Games\\Old\\Inside", false},
      {L"C:\\Games\\New/Inside", false},
      {L"C:\\Games\\D:New", false},
      {L"D:\\Games\\New", false},
      {L"C:\\GamesNew", false},
      {L"New", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(assistant::IsSiblingFolder(L"C:\\Games\\", c.destination), c.sibling)
        << Narrow(c.destination);
}

std::wstring Special(int csidl) {
  // Zeroed so a failing lookup yields an empty string.
  wchar_t buffer[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
  return buffer;
}

TEST(InstallGuard, SystemAndUserFoldersAreRefusedWithTheirKind) {
  using shell::FolderVerdict;
  // Drive roots in three spellings, the Windows, system and program folders, and profile folders
  // including the profile's parent and the hand-built Downloads and Public.
  const struct {
    std::wstring folder;
    FolderVerdict verdict;
  } cases[] = {
      {L"C:\\", FolderVerdict::DriveRoot},
      {L"C:\\.", FolderVerdict::DriveRoot},
      {L"C:", FolderVerdict::DriveRoot},
      {Special(CSIDL_WINDOWS), FolderVerdict::SystemFolder},
      {Special(CSIDL_WINDOWS) + L"\\", FolderVerdict::SystemFolder},
      {Special(CSIDL_SYSTEM), FolderVerdict::SystemFolder},
      {Special(CSIDL_PROGRAM_FILES), FolderVerdict::SystemFolder},
      {Special(CSIDL_PROGRAM_FILESX86), FolderVerdict::SystemFolder},
      {core::FolderOf(Special(CSIDL_PROFILE)), FolderVerdict::ProfileFolder},
      {Special(CSIDL_PROFILE), FolderVerdict::ProfileFolder},
      {Special(CSIDL_COMMON_APPDATA), FolderVerdict::ProfileFolder},
      {Special(CSIDL_DESKTOPDIRECTORY), FolderVerdict::ProfileFolder},
      {Special(CSIDL_PERSONAL), FolderVerdict::ProfileFolder},
      {Special(CSIDL_MYPICTURES), FolderVerdict::ProfileFolder},
      {Special(CSIDL_MYMUSIC), FolderVerdict::ProfileFolder},
      {Special(CSIDL_MYVIDEO), FolderVerdict::ProfileFolder},
      {Special(CSIDL_PROFILE) + L"\\Downloads", FolderVerdict::ProfileFolder},
      {core::FolderOf(Special(CSIDL_PROFILE)) + L"\\Public", FolderVerdict::ProfileFolder},
      {Special(CSIDL_COMMON_DOCUMENTS), FolderVerdict::ProfileFolder},
  };
  for (const auto& c : cases) {
    // Cast to int so a wrong kind prints as a number.
    EXPECT_EQ(static_cast<int>(shell::CheckInstallationFolder(c.folder, L"Launcher.exe")),
              static_cast<int>(c.verdict))
        << Narrow(c.folder);
    // The rights check refuses each of them too, though its kind is not compared.
    EXPECT_NE(shell::CheckRightsFolder(c.folder), FolderVerdict::Accepted) << Narrow(c.folder);
  }
}

// A plain folder passes the rights check but is no installation until it holds a launcher that is
// a regular file; a launcher name going out and back through ".." is refused even though it
// reaches the same file.
TEST(InstallGuard, AnInstallationNeedsItsLauncherFile) {
  using shell::FolderVerdict;
  test::TempFolder temp;
  const std::wstring game = temp / L"Game";
  ASSERT_TRUE(test::MakeFolder(game));
  EXPECT_EQ(shell::CheckRightsFolder(game), FolderVerdict::Accepted);
  EXPECT_EQ(shell::CheckInstallationFolder(game, L"Launcher.exe"),
            FolderVerdict::NoLauncherFile);
  ASSERT_TRUE(test::MakeFolder(game + L"\\Launcher.exe"));
  EXPECT_EQ(shell::CheckInstallationFolder(game, L"Launcher.exe"),
            FolderVerdict::NoLauncherFile)
      << "a folder of that name is no launcher";
  ASSERT_TRUE(::RemoveDirectoryW((game + L"\\Launcher.exe").c_str()));
  ASSERT_TRUE(test::WriteFileBytes(game + L"\\Launcher.exe", "x"));
  EXPECT_EQ(shell::CheckInstallationFolder(game, L"Launcher.exe"), FolderVerdict::Accepted);
  EXPECT_EQ(shell::CheckInstallationFolder(game, L"..\\Game\\Launcher.exe"),
            FolderVerdict::NoLauncherFile);
  EXPECT_EQ(shell::CheckInstallationFolder(temp / L"missing", L"Launcher.exe"),
            FolderVerdict::NotAFolder);
}

// Counts items and cancels once limit items were done (never when 0).
class CountingProgress : public shell::IWorkProgress {
 public:
  explicit CountingProgress(int limit = 0) : limit_(limit) {}
  // E.g. with limit 25, Cancelled turns true once the 25th step is counted.
  bool Cancelled() const override { return limit_ > 0 && done_ >= limit_; }
  void StepProgress() override { ++done_; }
  int Done() const { return done_; }

 private:
  int limit_;
  int done_ = 0;
};

void MakeFiles(const std::wstring& folder, int count) {
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(test::WriteFileBytes(folder + L"\\f" + std::to_wstring(i), "x"));
}

// Counts every file and folder below folder, the folder itself excluded, with a progress that
// never cancels.
int Entries(const std::wstring& folder) {
  CountingProgress never;
  return shell::CountTree(folder, never);
}

// Nine entries: two folders, five f files, the launcher and the read-only file. The launcher name
// matches without case and still counts as a step, so progress reaches 9 with one entry left, and
// the read-only file goes like the rest.
TEST(DeleteTree, TheLauncherFileStaysAndCountsAndEverythingElseGoes) {
  test::TempFolder temp;
  const std::wstring game = temp / L"Game";
  ASSERT_TRUE(test::MakeFolder(game));
  ASSERT_TRUE(test::MakeFolder(game + L"\\sub"));
  ASSERT_TRUE(test::MakeFolder(game + L"\\sub\\inner"));
  MakeFiles(game, 3);
  MakeFiles(game + L"\\sub\\inner", 2);
  ASSERT_TRUE(test::WriteFileBytes(game + L"\\LAUNCHER.exe", "x"));
  ASSERT_TRUE(test::WriteFileBytes(game + L"\\readonly", "x"));
  ASSERT_TRUE(::SetFileAttributesW((game + L"\\readonly").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Entries(game), 9);
  CountingProgress progress;
  EXPECT_TRUE(shell::DeleteTree(game, L"Launcher.exe", progress));
  EXPECT_EQ(progress.Done(), 9);
  EXPECT_EQ(Entries(game), 1);
  EXPECT_TRUE(core::FileExists(game + L"\\LAUNCHER.exe"));
  CountingProgress again;
  // A missing folder and a drive root both make DeleteTree return false.
  EXPECT_FALSE(shell::DeleteTree(temp / L"missing", L"Launcher.exe", again));
  EXPECT_FALSE(shell::DeleteTree(L"C:\\", L"Launcher.exe", again));
}

void MakeLink(const std::wstring& target, const std::wstring& link, const test::TempFolder& scratch) {
  int code = -1;
  // The host's ln makes the link through Wine's Z: drive, waited on up to 30 s, and must exit with
  // 0.
  ASSERT_TRUE(test::RunNativeProgram(L"Z:\\usr\\bin\\ln",
                                     {"-s", test::UnixPath(target), test::UnixPath(link)},
                                     scratch / L"ln.log", 30000, &code));
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(core::PathExists(link));
}

// Wine marks a link to a folder but not a link to a file, and deleting
// either by its path would reach the target: both targets must survive,
// whether or not the system lets the link itself go.
TEST(DeleteTree, LinksAreNeverFollowed) {
  test::TempFolder temp, outside;
  MakeFiles(outside.Path(), 3);
  ASSERT_TRUE(test::WriteFileBytes(outside / L"victim.txt", "keep"));
  const std::wstring game = temp / L"Game";
  ASSERT_TRUE(test::MakeFolder(game));
  MakeFiles(game, 2);
  MakeLink(outside.Path(), game + L"\\folder link", temp);
  MakeLink(outside / L"victim.txt", game + L"\\file link.txt", temp);
  CountingProgress progress;
  EXPECT_TRUE(shell::DeleteTree(game, L"Launcher.exe", progress));
  // Two files and two links are the four steps; the outside folder keeps its three files and
  // victim.txt.
  EXPECT_EQ(progress.Done(), 4);
  EXPECT_EQ(test::ReadFileBytes(outside / L"victim.txt"), "keep");
  EXPECT_EQ(Entries(outside.Path()), 4);
  EXPECT_FALSE(core::PathExists(game + L"\\f0"));
  // The links go where the system can remove a link by itself; the test's
  // folders are removed natively either way.
  int code = -1;
  // Exit code and result are ignored, as this only tidies up.
  test::RunNativeProgram(L"Z:\\usr\\bin\\rm", {"-f", test::UnixPath(game + L"\\folder link"),
                         test::UnixPath(game + L"\\file link.txt")}, temp / L"rm.log", 30000, &code);
}

TEST(DeleteTree, CancellingStopsAtTheNextItem) {
  test::TempFolder temp;
  const std::wstring game = temp / L"Game";
  ASSERT_TRUE(test::MakeFolder(game));
  MakeFiles(game, 200);
  // Cancelling after 25 of 200 files still returns true and leaves 175.
  CountingProgress progress(25);
  EXPECT_TRUE(shell::DeleteTree(game, L"Launcher.exe", progress));
  EXPECT_EQ(progress.Done(), 25);
  EXPECT_EQ(Entries(game), 175);
  // Cancelled before its first item: false, and nothing is deleted.
  CountingProgress cancelled(1);
  cancelled.StepProgress();
  EXPECT_FALSE(shell::DeleteTree(game, L"Launcher.exe", cancelled));
  EXPECT_EQ(Entries(game), 175);
}

}  // namespace
