// The built Launcher.exe with stand-in game clients and with a second
// launcher of the same installation, as separate processes.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "core/handle.h"
#include "core/messages.h"
#include "logic/client_launch.h"
#include "support/child_process.h"
#include "support/launcher_run.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace {

bool WaitFor(const std::function<bool()>& condition) { return test::WaitUntil(condition); }

std::string Logs(const std::wstring& folder) { return test::LauncherLogs(folder); }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A stand-in client of brand in folder, recording into its own file.
struct StandInClient {
  test::ChildProcess process;
  std::wstring record;
  StandInClient(const test::TempFolder& folder, const std::wstring& brand)
      : record(folder / (L"client " + brand + L".txt")) {
    EXPECT_TRUE(process.Start(folder / L"GameClient.exe",
                              L"--brand " + brand + L" --record \"" + record + L"\"",
                              folder.Path()));
    EXPECT_TRUE(WaitFor([this] { return Contains(Record(), "started "); })) << Record();
  }
  ~StandInClient() {
    for (HWND window : logic::TopLevelWindowsOf(process.Id()))
      ::PostMessageW(window, WM_CLOSE, 0, 0);
    process.Wait();
  }
  std::string Record() const { return test::ReadFileBytes(record); }
};

// Two clients of different brands share the client's window class: the
// launcher asks each and takes only the one of its own brand, so it ends
// without showing its dialog.
TEST(ClientWindow, OnlyTheClientOfThisBrandIsTaken) {
  test::TempFolder folder;
  ASSERT_TRUE(test::CopyFileTo(GAME_CLIENT_EXE_PATH, folder / L"GameClient.exe"));
  ASSERT_TRUE(test::CopyFileTo(LAUNCHER_EXE_PATH, folder / L"Launcher.exe"));
  StandInClient ours(folder, L"Talvex");
  // Started last, so it lies on top and is asked first.
  StandInClient other(folder, L"Kestrel");

  ASSERT_EQ(0, test::RunLauncher(folder / L"Launcher.exe", L"", folder.Path()));
  const std::string log = Logs(folder.Path());
  EXPECT_TRUE(Contains(log, "Searching for client windows...\r\n")) << log;
  EXPECT_TRUE(Contains(log, "Found client window, checking Id... doesn't match.\r\n")) << log;
  EXPECT_TRUE(Contains(log, "Found client window, checking Id... match.\r\n")) << log;
  EXPECT_FALSE(Contains(log, "Dialog successfully created")) << log;
  EXPECT_TRUE(Contains(other.Record(), "copydata Talvex 0\r\n")) << other.Record();
  EXPECT_TRUE(Contains(ours.Record(), "copydata Talvex 1\r\n")) << ours.Record();
}

// The wait for the programs that run a file ends when the last of them
// has ended, and at its limit while one still runs.
TEST(ProcessWait, EndsWhenTheProgramsHaveEndedOrAtItsLimit) {
  test::TempFolder folder;
  const std::wstring client = folder / L"GameClient.exe";
  ASSERT_TRUE(test::CopyFileTo(GAME_CLIENT_EXE_PATH, client));
  EXPECT_TRUE(logic::WaitForProcessesToEnd(client, 0));
  StandInClient running(folder, L"Talvex");
  EXPECT_FALSE(logic::WaitForProcessesToEnd(client, 100));
  for (HWND window : logic::TopLevelWindowsOf(running.process.Id()))
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(logic::WaitForProcessesToEnd(client, test::kLauncherHangGuardMs));
  EXPECT_TRUE(logic::ProcessesRunning(client, false).empty());
}

// The launcher's dialog, also while it is hidden.
HWND LauncherDialog(DWORD processId) {
  for (HWND window : logic::TopLevelWindowsOf(processId)) {
    wchar_t name[16] = L"";
    ::GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770") return window;
  }
  return nullptr;
}

// A second launcher of one installation asks the first whether it
// downloads silently: beside a visible one it ends at once, beside a silent
// one (started by the client) it runs.
TEST(SilentDownloadMode, SecondLauncherOfAnInstallation) {
  const struct {
    const char* what;
    const wchar_t* firstArguments;
    const char* firstReady;  // the first launcher's log line once it is ready
    const char* secondMode;
    bool secondShowsDialog;
  } cases[] = {
      {"first visible", L"", "Msg cycle - start\r\n", "SilentDownloadMode == sdmExit\r\n"
       "run(): SilentDownloadMode == sdmExit\r\n", false},
      {"first silent", L"/runByClient", "SetSilentDownload(true);\r\n",
       "SilentDownloadMode == sdmRun\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;
    const std::wstring exe = folder / L"Launcher.exe";
    ASSERT_TRUE(test::CopyFileTo(LAUNCHER_EXE_PATH, exe));
    test::ChildProcess first;
    ASSERT_TRUE(first.Start(exe, c.firstArguments, folder.Path()));
    ASSERT_TRUE(WaitFor([&] { return Contains(Logs(folder.Path()), c.firstReady); }))
        << Logs(folder.Path());
    const std::string before = Logs(folder.Path());
    EXPECT_TRUE(Contains(before, "SilentDownloadMode == sdmFull\r\n")) << before;

    ASSERT_EQ(0, test::RunLauncher(exe, L"", folder.Path()));
    const std::string log = Logs(folder.Path());
    EXPECT_TRUE(Contains(log, "Searching for launcher windows...\r\n")) << log;
    EXPECT_TRUE(Contains(log, "AnswerSilentDownload()\r\n")) << log;
    EXPECT_TRUE(Contains(log, c.secondMode)) << log;
    EXPECT_EQ(c.secondShowsDialog ? 2u : 1u, Count(log, "Dialog successfully created")) << log;

    // The first one ends as the client's watch and the tray's exit end it.
    HWND dialog = LauncherDialog(first.Id());
    ASSERT_NE(nullptr, dialog);
    ::PostMessageW(dialog, core::eWindowsMessage_ExitRequest, core::eExit_RunThread, 0);
    ::PostMessageW(dialog, core::eWindowsMessage_ExitRequest, core::eExit_SilentDownload, 0);
    EXPECT_EQ(0, first.Wait(test::kLauncherHangGuardMs));
  }
}

// A launcher started by the client hides in the tray. The shell's
// notifications are posted to its dialog as the tray would send them (Wine's
// tray offers no way to click a balloon from a test): a left click shows
// the dialog, a click on the balloon ends the launcher.
TEST(TrayIcon, LeftClickShowsTheDialogAndABalloonClickEndsTheLauncher) {
  test::TempFolder folder;
  const std::wstring exe = folder / L"Launcher.exe";
  ASSERT_TRUE(test::CopyFileTo(LAUNCHER_EXE_PATH, exe));
  test::ChildProcess launcher;
  ASSERT_TRUE(launcher.Start(exe, L"/runByClient", folder.Path()));
  ASSERT_TRUE(WaitFor([&] { return Contains(Logs(folder.Path()), "Msg cycle - start\r\n"); }))
      << Logs(folder.Path());
  const std::string log = Logs(folder.Path());
  EXPECT_TRUE(Contains(log, "SetSilentDownload(true);\r\nShowTrayIcon(true);\r\n")) << log;
  HWND dialog = LauncherDialog(launcher.Id());
  ASSERT_NE(nullptr, dialog);
  EXPECT_FALSE(::IsWindowVisible(dialog));

  const UINT callback = core::eWindowsMessage_IconTrayCallbackMessage;
  ::PostMessageW(dialog, callback, 1, WM_LBUTTONDOWN);
  EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(dialog) != FALSE; }));
  const LPARAM balloonClick = WM_USER + 5;  // NIN_BALLOONUSERCLICK
  ::PostMessageW(dialog, callback, 1, balloonClick);
  EXPECT_EQ(0, launcher.Wait(test::kLauncherHangGuardMs));
  EXPECT_TRUE(Contains(Logs(folder.Path()),
                       "eWindowsMessage_IconTrayCallbackMessage: WM_BALLOONCLICK or "
                       "WM_BALLOONCLOSE - exit\r\nShowTrayBalloon(false);\r\n"))
      << Logs(folder.Path());
}

}  // namespace
