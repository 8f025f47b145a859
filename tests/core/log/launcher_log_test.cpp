/*
 * Tests the launcher's text log: how a title is centred in an 80-column line, how lines are
 * written as UTF-8 with muting and a bound on blank lines, how a free log name is chosen from a
 * timestamp, and how older logs move into the newest dated folder. The tests use temporary folders
 * and read the files back as bytes.
 */
#include "core/log/launcher_log.h"

#include <gtest/gtest.h>

#include "core/file.h"
#include "support/temp_folder.h"

namespace {

TEST(LauncherLog, TitleIsCentredInEightyColumns) {
  std::wstring line = core::TitleLine(L"launcher started");
  ASSERT_EQ(80u, line.size());
  // The 16-character title plus a space on each side takes 18 columns, which leaves 62; half of
  // that, 31 '=' characters, goes on each side.
  EXPECT_EQ(L" launcher started ", line.substr(31, 18));  // blank at (78 - 16) / 2
  EXPECT_EQ(std::wstring(31, L'='), line.substr(0, 31));
  std::wstring longText(76, L'x');
  // A 76-character title still gets three '=' and a space on each side, so the line is 84
  // characters long rather than cut to 80.
  EXPECT_EQ(L"=== " + longText + L" ===", core::TitleLine(longText));
}

TEST(LauncherLog, WritesUtf8LinesWithoutByteOrderMark) {
  test::TempFolder folder;
  const std::wstring path = folder / L"a.log";
  core::CLogImplW log;
  // Writing before Open fails.
  EXPECT_FALSE(log.WriteLine(L"closed"));
  ASSERT_TRUE(log.Open(path.c_str()));
  EXPECT_FALSE(log.Open(path.c_str()));  // already open
  log.SetUtf8(true);
  // The false argument leaves out the line end, so the next line continues this one.
  EXPECT_TRUE(log.WriteLine(L"Launcher run mode: ", false));
  EXPECT_TRUE(log.WriteLine(L"rmInstall \u00e9\u0436"));
  // A muted write still reports success, but the bytes read back show no "muted".
  EXPECT_TRUE(log.SetMuted(true));
  EXPECT_TRUE(log.WriteLine(L"muted"));
  log.SetMuted(false);
  EXPECT_TRUE(log.WriteBlankLines(2));
  // Two blank lines are accepted and eleven are refused; the file shows that only the two accepted
  // ones were written.
  EXPECT_FALSE(log.WriteBlankLines(11));
  log.Close();
  // é comes out as C3 A9 and ж as D0 B6, and the file starts with no byte order mark.
  EXPECT_EQ("Launcher run mode: rmInstall \xc3\xa9\xd0\xb6\r\n\r\n\r\n", test::ReadFileBytes(path));
}

TEST(LauncherLog, NameTakesTheFirstFreeOfAHundred) {
  test::TempFolder folder;
  SYSTEMTIME now = {};
  now.wYear = 2026; now.wMonth = 12; now.wDay = 9; now.wHour = 15; now.wMinute = 30; now.wSecond = 12;
  const std::wstring exe = folder / L"Launcher.exe";
  EXPECT_EQ(folder / L"20261209_153012.Launcher.exe.log", core::ChooseLauncherLogName(exe, now));
  test::WriteFileBytes(folder / L"20261209_153012.Launcher.exe.log", "x");
  test::WriteFileBytes(folder / L"20261209_153012_1.Launcher.exe.log", "x");
  // With the plain name and _1 both taken, the next suffix, _2, is chosen.
  EXPECT_EQ(folder / L"20261209_153012_2.Launcher.exe.log", core::ChooseLauncherLogName(exe, now));
  // An executable name with no folder gives a name with no date.
  EXPECT_EQ(L"Launcher.exe.log", core::ChooseLauncherLogName(L"Launcher.exe", now));
}

}  // namespace

namespace {

TEST(LauncherLog, OlderLogsMoveIntoTheNewestDatedFolder) {
  test::TempFolder folder;
  const std::wstring logs = folder / L"logs";
  ASSERT_TRUE(test::MakeFolder(logs));
  for (const wchar_t* name : {L"20260101_120000.Old", L"20261201_080000.Newest",
                              L"20261201_07000.Short", L"misc"})
    ASSERT_TRUE(test::MakeFolder(logs + L"\\" + name));
  // A file with a later date is no folder and does not count.
  ASSERT_TRUE(test::WriteFileBytes(logs + L"\\20271231_235959.file", "x"));
  // Of the dated names, "Short" has a five-digit time and "misc" has no date, so only the two
  // well-formed folders count, and 20261201_080000 is the newest of them.
  const std::wstring newest = logs + L"\\20261201_080000.Newest\\";
  ASSERT_TRUE(test::WriteFileBytes(newest + L"Newest.b.x.log", "taken"));
  ASSERT_TRUE(test::WriteFileBytes(folder / L"a.log", "a"));
  ASSERT_TRUE(test::WriteFileBytes(folder / L"b.x.log", "b"));
  ASSERT_TRUE(test::WriteFileBytes(folder / L"keep.txt", "k"));

  // Only the .log files of the folder move, each with the folder's name after its date as a
  // prefix; keep.txt stays where it is.
  core::MoveOlderLogs(folder.Path() + L"\\");
  EXPECT_EQ("a", test::ReadFileBytes(newest + L"Newest.a.log"));
  // Because Newest.b.x.log was taken, "(1)" goes in before ".log".
  EXPECT_EQ("b", test::ReadFileBytes(newest + L"Newest.b.x(1).log"));
  EXPECT_EQ("taken", test::ReadFileBytes(newest + L"Newest.b.x.log"));
  EXPECT_FALSE(core::FileExists(folder / L"a.log"));
  EXPECT_TRUE(core::FileExists(folder / L"keep.txt"));

  // Without a dated folder nothing moves.
  test::TempFolder plain;
  ASSERT_TRUE(test::MakeFolder(plain / L"logs"));
  ASSERT_TRUE(test::WriteFileBytes(plain / L"c.log", "c"));
  // With no dated folder under logs, c.log stays where it is.
  core::MoveOlderLogs(plain.Path() + L"\\");
  EXPECT_TRUE(core::FileExists(plain / L"c.log"));
}

}  // namespace
