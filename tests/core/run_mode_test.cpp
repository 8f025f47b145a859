/*
 * Checks DecideRunMode on a temporary folder made for each case. The executable's name, a
 * guest.dat beside it, whether its folder is registered and the return code together pick the
 * mode, the guest flag and network use. Each decision writes exactly one log line. A set-long-name
 * run looks for guest.dat in its argument folder instead, and NormalizeFolder makes differently
 * spelled folders compare equal.
 */
#include "core/run_mode.h"

#include <gtest/gtest.h>

#include "core/run_command.h"
#include "support/temp_folder.h"

namespace {

using namespace core;

// One row: the inputs (executable name, guest.dat present, folder registered, return code), then
// the expected mode, guest flag, network use and log text.
struct Case {
  const wchar_t* exeName;
  bool guestFile;
  bool registered;
  int rc;
  int mode;
  bool guest;
  bool usesNetwork;
  const char* log;  // what follows "Launcher run mode: "
};

TEST(RunMode, DecisionOverRealFolders) {
  // Row three traced: Launcher.exe with guest.dat, unregistered, code 0, gives rmUpdate with guest
  // set, logged as "  Portable, rmUpdate".
  const Case cases[] = {
      {L"Launcher.exe", false, false, 0, core::rmInstall, false, true, "rmInstall"},
      {L"launcher.EXE", false, true, 0, core::rmUpdate, false, true, "rmUpdate"},
      {L"Launcher.exe", true, false, 0, core::rmUpdate, true, true, "  Portable, rmUpdate"},
      {L"Launcher.tmp.exe", true, false, 0, core::rmUpdate, true, true, "  Portable, rmUpdate"},
      // Another name ignores guest.dat beside it...
      {L"Setup.exe", true, false, 0, core::rmInstall, false, true, "rmInstall"},
      {L"Setup.exe", true, false, core::rcUninstallFrom, core::rmUninstaller, false, false, "rmUninstaller"},
      // ... except under /ug, which is always portable.
      {L"UNS1A2.tmp", false, false, core::rcUninstallGuest, core::rmUninstaller, true, false, "rmUninstaller"},
      {L"Launcher.exe", false, true, core::rcUninstall, core::rmUninstaller, false, false, "rmUninstaller"},
      {L"Launcher.exe", false, false, core::rcDownload, core::rmUnknown, false, false, "  rmUnknown"},
      {L"Launcher.exe", false, true, core::rcDownload, core::rmDownload, false, true, "  rmDownload"},
      {L"Launcher.exe", true, false, core::rcDownload, core::rmDownload, true, true, "  Portable,   rmDownload"},
      {L"Game.exe", true, true, core::rcDownload, core::rmUnknown, true, false, "  rmUnknown"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    // A fresh folder per row keeps one row's guest.dat and log out of the next.
    test::TempFolder folder;
    if (c.guestFile) {
      ASSERT_TRUE(test::WriteFileBytes(folder / L"guest.dat", ""));
    }
    // Registered folders are compared in their normal form.
    std::wstring registered = L"\"" + folder.Path() + L"\\\"";
    // With the added quotes and trailing separator, this makes the entry differ in text from
    // folder.Path(), so registered rows pass only through normalization.
    for (auto& ch : registered) {
      if (ch == L'\\') ch = L'/';
    }
    // The list always holds a folder that never matches, so unregistered rows are never checked
    // against an empty list.
    std::vector<std::wstring> list{L"C:\\Other"};
    if (c.registered) list.push_back(registered);

    const std::wstring logPath = folder / L"decision.log";
    core::CLogImplW log;
    ASSERT_TRUE(log.Open(logPath.c_str()));
    log.SetUtf8(true);
    core::RunModeDecision d = DecideRunMode(c.rc, L"", folder / c.exeName, list, &log);
    log.Close();
    EXPECT_EQ(c.mode, d.mode);
    EXPECT_EQ(c.guest, d.guest);
    EXPECT_EQ(c.usesNetwork, d.usesNetwork);
    // The expected text is compared byte for byte, leading spaces included, and must end in CRLF.
    EXPECT_EQ(std::string("Launcher run mode: ") + c.log + "\r\n", test::ReadFileBytes(logPath));
  }
}

TEST(RunMode, SetLongNameLooksForGuestMarkInItsArgument) {
  test::TempFolder exeFolder, target;
  ASSERT_TRUE(test::WriteFileBytes(target / L"guest.dat", ""));
  // Here the argument folder holds guest.dat and the executable's folder does not; the second call
  // passes the executable's folder, so the guest flag follows the argument.
  core::RunModeDecision d = DecideRunMode(core::rcSetLongName, target.Path(), exeFolder / L"RNM1.tmp",
                                    {}, nullptr);
  EXPECT_EQ(core::rmSetLongName, d.mode);
  EXPECT_TRUE(d.guest);
  EXPECT_FALSE(d.usesNetwork);
  d = DecideRunMode(core::rcSetLongName, exeFolder.Path(), exeFolder / L"RNM1.tmp", {}, nullptr);
  EXPECT_FALSE(d.guest);
}

TEST(RunMode, FolderNormalForm) {
  EXPECT_EQ(core::NormalizeFolder(L"C:\\Games\\My Game"), core::NormalizeFolder(L"\"c:/games//MY GAME/\""));
  EXPECT_NE(core::NormalizeFolder(L"C:\\Games\\A"), core::NormalizeFolder(L"C:\\Games\\AB"));
  // A UNC prefix keeps its two leading backslashes while the doubled one inside collapses.
  EXPECT_EQ(L"\\\\server\\share", core::NormalizeFolder(L"\\\\server\\\\share\\"));
}

}  // namespace
