// Runs the built Launcher.exe as a player's machine would and looks at what
// it leaves behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <vector>

#include "app/entry.h"
#include "core/config/executable_crc.h"
#include "core/config/slots.h"
#include "core/handle.h"
#include "core/messages.h"
#include "core/os_description.h"
#include "core/text.h"
#include "logic/messages.h"
#include "support/child_process.h"
#include "support/launcher_run.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace {

// A copy of Launcher.exe in a fresh folder.
struct Installation {
  test::TempFolder folder;
  std::wstring exe;
  explicit Installation(const wchar_t* name = L"Launcher.exe") : exe(folder / name) {
    EXPECT_TRUE(test::CopyFileTo(LAUNCHER_EXE_PATH, exe));
  }
  // Runs the copy; a start that shows the dialog is ended by the exit request.
  long Run(const std::wstring& arguments) { return test::RunLauncher(exe, arguments, folder.Path()); }
  // The launcher log of the run (the only *.log in the folder).
  std::string Log() {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder / L"*.log").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::string();
    ::FindClose(search);
    return test::ReadFileBytes(folder / found.cFileName);
  }
};

uint32_t CrcFileValue(const std::string& text) {
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(std::string::npos, text.find_first_not_of("0123456789")) << text;
  return static_cast<uint32_t>(std::stoul(text));
}

TEST(LauncherProcess, CrcSwitchWritesTheChecksumAndIgnoresPatchedSlots) {
  Installation install;
  ASSERT_EQ(0, install.Run(L"/crc"));
  const std::string first = test::ReadFileBytes(install.folder / L"crc.txt");
  ASSERT_EQ(0, install.Run(L"/crc"));
  EXPECT_EQ(first, test::ReadFileBytes(install.folder / L"crc.txt"));
  // The same number the checksum code computes over the file.
  std::string image = test::ReadFileBytes(install.exe);
  uint32_t expected = 0;
  ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), core::ExecutableCrc(&image, 0, &expected));
  EXPECT_EQ(expected, CrcFileValue(first));
  // Nothing else is written: no log without a window either.
  EXPECT_EQ("", install.Log());

  // A distributor patches every slot of another copy: the checksum stays.
  Installation branded;
  std::string patched = image;
  for (int s = 0; s < core::kSlotCount; ++s) {
    std::string marker = core::SlotMarker(static_cast<core::Slot>(s));
    size_t at = patched.find(marker);
    ASSERT_NE(std::string::npos, at) << marker;
    patched.replace(at + marker.size() + 1, 5, "value");
  }
  ASSERT_TRUE(test::WriteFileBytes(branded.exe, patched));
  ASSERT_EQ(0, branded.Run(L"/crc"));
  EXPECT_EQ(first, test::ReadFileBytes(branded.folder / L"crc.txt"));
}

TEST(LauncherProcess, CrcReplacesAReadOnlyLeftover) {
  Installation install;
  const std::wstring crc = install.folder / L"crc.txt";
  ASSERT_TRUE(test::WriteFileBytes(crc, "stale"));
  ::SetFileAttributesW(crc.c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_EQ(0, install.Run(L"/crc"));
  CrcFileValue(test::ReadFileBytes(crc));
}

TEST(LauncherProcess, PlainStartLogsHeaderAndRunMode) {
  Installation install;
  ASSERT_EQ(0, install.Run(L""));
  const std::string log = install.Log();
  EXPECT_EQ(0u, log.find("=")) << log;  // a title line, no byte-order mark
  size_t from = 0;
  for (const char* line :
       {" launcher started ", "\r\nv0.1.0.1\r\n", "OS: Microsoft Windows",
        "Command line:\r\n\r\nParse command line\r\n", "g_rc = CLogic::rcNone\r\n",
        "Unpack fonts to temp\r\n  skins\\classic\\fonts\\Comfortaa-Regular.ttf to ",
        "\\Comfortaa-Regular.ttf\r\nInit fonts\r\n", "\\Comfortaa-Regular.ttf .. OK\r\n",
        "Launcher run mode: rmInstall\r\n", "\r\nsetup:\r\nreg:", "\r\ndefault:en\r\n",
        "pLogic->init() succeed\r\n", "pLogic->run() succeed\r\n", "Uninit fonts\r\n",
        "Delete fonts from temp\r\n", "pLogic->uninit() succeed\r\n", "Launcher finished\r\n"}) {
    // In this order.
    const size_t at = log.find(line, from);
    ASSERT_NE(std::string::npos, at) << line << "\n" << log;
    from = at + 1;
  }
  // The private fonts' folder is gone again.
  const size_t to = log.find(".ttf to ") + 8;
  const std::string font = log.substr(to, log.find("\r\n", to) - to);
  const std::wstring folder = core::Utf8ToWide(font.substr(0, font.rfind('\\')));
  EXPECT_NE(std::wstring::npos, folder.find(L"\\FNT")) << font;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(folder.c_str())) << font;
}

// A start that cannot go on shows the system message box "Installer Error"
// with what went wrong, logs it when it can, and ends once it is answered.
TEST(LauncherProcess, StartFailuresShowTheirMessageBox) {
  const struct {
    const char* what;
    std::string archive;
    const wchar_t* text;
    const char* logLine;  // null: no log is opened
  } cases[] = {
      {"a required key missing", test::ReadFileBytes(NO_WINDOW_CLASS_ARCHIVE_PATH),
       L"Unable to load window class name",
       "Installer Error: Unable to load window class name\r\n"},
      {"no archive to read", "not an archive", L"g_pSystem->preinit", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.archive.empty());
    Installation install;
    ASSERT_TRUE(test::ReplaceArchive(install.exe, c.archive));
    test::ChildProcess launcher;
    ASSERT_TRUE(launcher.Start(install.exe, L"", install.folder.Path()));
    std::wstring caption, text;
    HWND box = launcher.FindMessageBox(&caption, &text);
    ASSERT_NE(nullptr, box) << "exit code " << launcher.Wait(0) << install.Log();
    EXPECT_EQ(L"Installer Error", caption);
    EXPECT_EQ(c.text, text);
    test::AnswerMessageBox(box);
    EXPECT_EQ(0, launcher.Wait());
    const std::string log = install.Log();
    if (c.logLine) {
      EXPECT_NE(std::string::npos, log.find(c.logLine)) << log;
      EXPECT_NE(std::string::npos, log.find("Launcher finished")) << log;
    } else {
      EXPECT_EQ("", log);
    }
  }
}

TEST(LauncherProcess, PortableInstallationIsUpdatedAndFastModeLogged) {
  Installation install;
  ASSERT_TRUE(test::WriteFileBytes(install.folder / L"guest.dat", ""));
  ASSERT_EQ(0, install.Run(L"/fast"));
  const std::string log = install.Log();
  EXPECT_NE(std::string::npos, log.find("Use fast update mode\r\n")) << log;
  EXPECT_NE(std::string::npos, log.find("Launcher run mode:   Portable, rmUpdate\r\n")) << log;
}

TEST(LauncherProcess, SecondUninstallerExitsWhileTheFirstRuns) {
  // This test plays the first uninstaller by holding its mutex.
  core::CScopedHandle mutex(::CreateMutexA(nullptr, TRUE, app::kUninstallerMutexName));
  ASSERT_TRUE(mutex.IsValid());
  Installation install;
  ASSERT_EQ(0, install.Run(L"/uninstall \"C:\\Games\\Game\""));
  const std::string log = install.Log();
  EXPECT_NE(std::string::npos, log.find("g_rc = CLogic::rcUninstall\r\n")) << log;
  EXPECT_NE(std::string::npos, log.find("other launcher instance detected, exiting\r\n")) << log;
  EXPECT_EQ(std::string::npos, log.find("Launcher run mode")) << log;
  EXPECT_NE(std::string::npos, log.find("Launcher finished")) << log;
  ::ReleaseMutex(mutex.Get());
}

// Each of lines occurs in log, in this order.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
  size_t from = 0;
  for (const std::string& line : lines) {
    const size_t at = log.find(line, from);
    ASSERT_NE(std::string::npos, at) << "missing in order: " << line << "\n" << log;
    from = at + line.size();
  }
}

// The caption of window once it reads text, or what it reads when the
// window is gone or timeoutMs has passed.
std::wstring WaitForCaption(HWND window, const std::wstring& text,
                            DWORD timeoutMs = test::kLauncherHangGuardMs) {
  const DWORD start = ::GetTickCount();
  wchar_t caption[256] = L"";
  for (;;) {
    ::GetWindowTextW(window, caption, 256);
    if (text == caption || !::IsWindow(window) || ::GetTickCount() - start > timeoutMs)
      return caption;
    ::Sleep(50);
  }
}

// The lines the runtime check writes below Windows 10 (as this system
// reports itself to a program).
std::vector<std::string> RuntimeCheckLines() {
  core::OsDescription os;
  core::GetOsDescription(os);
  if (os.major >= 10) return {};
  return {"Checking for UCRT...\r\nUCRT is "};
}

// The uninstaller and the download for the client run their dialog, with
// its message loop, until the exit request reaches the dialog; then the
// launcher shuts down in order and exits with 0.
TEST(LauncherProcess, DialogRunsUntilTheExitRequest) {
  const struct {
    const char* what;
    const wchar_t* arguments;
    bool guest;
    const wchar_t* caption;  // once the work has started
    const char* rc;
    std::vector<std::string> init, uninit;  // after the runtime check, in uninit
    bool network;
  } cases[] = {
      {"uninstaller", L"/u C:\\Games\\Game", false, L"Uninstaller",
       "g_rc = CLogic::rcUninstallFrom\r\n", {"Launcher run mode: rmUninstaller\r\n"},
       {"Stop checker & unpaker threads\r\n"},
       false},
      {"download for the client", L"/download -1", true, L"Launcher", "g_rc = CLogic::rcNone\r\n",
       {"Launcher run mode:   Portable,   rmDownload\r\n",
        "\r\nInitializing CUD... OK\r\n", "Selecting server URL: OK\r\n"},
       {"Saving CUD file... need to merge RTD\r\n", "Send finish to client\r\n",
        "Stop checker & unpaker threads\r\n", "Downloader uninit .. OK\r\n",
        "Net transport shutdown .. OK\r\n"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Installation install;
    if (c.guest) {
      ASSERT_TRUE(test::WriteFileBytes(install.folder / L"guest.dat", ""));
    }
    test::ChildProcess launcher;
    ASSERT_TRUE(launcher.Start(install.exe, c.arguments, install.folder.Path()));
    // The dialog is a window of its own, found by the process and its class.
    HWND dialog = launcher.FindDialog(test::kLauncherHangGuardMs);
    ASSERT_NE(nullptr, dialog) << "exit code " << launcher.Wait(0) << "\n" << install.Log();
    EXPECT_EQ(c.caption, WaitForCaption(dialog, c.caption));
    ASSERT_TRUE(test::PostLauncherExit(dialog));
    ASSERT_EQ(0, launcher.Wait(test::kLauncherHangGuardMs));
    EXPECT_FALSE(::IsWindow(dialog));

    const std::string log = install.Log();
    std::vector<std::string> lines = {c.rc};
    for (const std::string& line : RuntimeCheckLines()) lines.push_back(line);
    lines.insert(lines.end(), c.init.begin(), c.init.end());
    for (const char* line :
         {"pLogic->init() succeed\r\n", "Set dialog title: Launcher\r\n",
          "Dialog successfully created\r\n", "Dialog skin controls .. OK\r\n",
          "Msg cycle - start\r\n", "Exit .. silentDownload\r\n", "PostQuitMessage(0)\r\n",
          "Msg cycle - finish\r\n", "pLogic->run() succeed\r\n",
          "\r\n--- Start Uninit ---\r\n\r\n"})
      lines.push_back(line);
    lines.insert(lines.end(), c.uninit.begin(), c.uninit.end());
    for (const char* line : {"\r\nUninit fonts\r\n", "\r\nDelete fonts from temp\r\n",
                             "\r\n--- Uninit finished ---\r\n\r\n", "pLogic->uninit() succeed\r\n",
                             "Launcher finished\r\n"})
      lines.push_back(line);
    ExpectInOrder(log, lines);
    // Only a mode that downloads starts the network and its downloader.
    EXPECT_EQ(c.network, log.find("Net transport successfully initialized\r\n"
                                  "Downloader successfully initialized\r\n") != std::string::npos)
        << log;
    EXPECT_EQ(c.network, log.find("Downloader uninit .. ") != std::string::npos) << log;
    EXPECT_EQ(c.network, log.find("Net transport shutdown .. ") != std::string::npos) << log;
    // It also keeps its client update data, enciphered, beside the checksum
    // of its configuration.
    const std::string cud = test::ReadFileBytes(install.folder / L"CUD.dat");
    EXPECT_EQ(c.network, !cud.empty());
    EXPECT_EQ(std::string::npos, cud.find("ClientUpdateData"));
    EXPECT_EQ(c.network ? 4u : 0u, test::ReadFileBytes(install.folder / L"CIF.dat").size());
  }
}

// The work starts from the message loop, once the first page is painted,
// and once only: the same message posted again by anyone starts nothing.
TEST(LauncherProcess, TheWorkStartsOnceFromTheMessageLoop) {
  Installation install;
  ASSERT_TRUE(test::WriteFileBytes(install.folder / L"guest.dat", ""));
  test::ChildProcess launcher;
  ASSERT_TRUE(launcher.Start(install.exe, L"/download -1", install.folder.Path()));
  HWND dialog = launcher.FindDialog(test::kLauncherHangGuardMs);
  ASSERT_NE(nullptr, dialog) << "exit code " << launcher.Wait(0) << "\n" << install.Log();
  // The launcher's own start was posted before its dialog showed: it comes
  // first, these two after it.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(::PostMessageW(dialog, logic::kMessageBeginWork, 0, 0));
  ASSERT_TRUE(test::PostLauncherExit(dialog));
  ASSERT_EQ(0, launcher.Wait(test::kLauncherHangGuardMs));
  const std::string log = install.Log();
  // The rights check opens every start of the work.
  const char kWorkStarts[] = "Clear virtual store path";
  ExpectInOrder(log, {"Dialog skin controls .. OK\r\n", "Msg cycle - start\r\n", kWorkStarts,
                      "Downloader successfully initialized\r\n", "Msg cycle - finish\r\n"});
  EXPECT_EQ(log.find(kWorkStarts), log.rfind(kWorkStarts)) << log;
}

// Started by the client, the launcher ends only once the client start is
// over too: the first exit request (the silent download ended) leaves it
// running, the second (the client start watched to its end) ends it.
TEST(LauncherProcess, ClientStartedLauncherEndsWhenTheClientStartIsOver) {
  Installation install;
  test::ChildProcess launcher;
  ASSERT_TRUE(launcher.Start(install.exe, L"/runByClientCritical", install.folder.Path()));
  HWND dialog = launcher.FindDialog(test::kLauncherHangGuardMs);
  ASSERT_NE(nullptr, dialog) << "exit code " << launcher.Wait(0) << "\n" << install.Log();
  ASSERT_TRUE(::PostMessageW(dialog, core::eWindowsMessage_ExitRequest,
                             core::eExit_SilentDownload, 0));
  ASSERT_TRUE(::PostMessageW(dialog, core::eWindowsMessage_ExitRequest, core::eExit_RunThread,
                             0));
  ASSERT_EQ(0, launcher.Wait(test::kLauncherHangGuardMs));
  const std::string log = install.Log();
  ExpectInOrder(log, {"Launcher run mode: rmInstall\r\n",
                      "\r\nRun by client:\r\n  .. waiting for clients closing...\r\n",
                      "    .. all clients closed, continue run launcher\r\n",
                      "Msg cycle - start\r\n",
                      "Exit .. silentDownload\r\nExit .. runThread\r\nPostQuitMessage(0)\r\n",
                      "Msg cycle - finish\r\n", "Launcher finished\r\n"});
  // One Quit only.
  EXPECT_EQ(log.find("PostQuitMessage"), log.rfind("PostQuitMessage")) << log;
}

// The log names "<date>_<time>.Launcher.exe.log" for the seconds from now on.
std::vector<std::wstring> LogNamesFromNow(int seconds) {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t = {{now.dwLowDateTime, now.dwHighDateTime}};
  std::vector<std::wstring> names;
  for (int s = -1; s < seconds; ++s) {
    ULARGE_INTEGER at;
    at.QuadPart = t.QuadPart + static_cast<ULONGLONG>(static_cast<LONGLONG>(s) * 10000000LL);
    FILETIME utc = {at.LowPart, at.HighPart}, local;
    SYSTEMTIME st;
    ::FileTimeToLocalFileTime(&utc, &local);
    ::FileTimeToSystemTime(&local, &st);
    wchar_t name[64];
    std::swprintf(name, 64, L"%04d%02d%02d_%02d%02d%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
    names.push_back(name);
  }
  return names;
}

// Two starts in one second: the second one's log carries "_1".
TEST(LauncherProcess, SecondLogOfTheSameSecondGetsASuffix) {
  Installation install;
  // Play the first start of every second the run may fall into.
  const std::vector<std::wstring> stamps = LogNamesFromNow(60);
  for (const std::wstring& stamp : stamps)
    ASSERT_TRUE(test::WriteFileBytes(install.folder / (stamp + L".Launcher.exe.log"), "first"));
  ASSERT_EQ(0, install.Run(L""));
  int found = 0;
  for (const std::wstring& stamp : stamps) {
    const std::string log = test::ReadFileBytes(install.folder / (stamp + L"_1.Launcher.exe.log"));
    if (log.empty()) continue;
    ++found;
    EXPECT_NE(std::string::npos, log.find(" launcher started ")) << log;
    EXPECT_EQ("first", test::ReadFileBytes(install.folder / (stamp + L".Launcher.exe.log")));
  }
  EXPECT_EQ(1, found);
}

TEST(LauncherProcess, OlderLogsMoveIntoTheNewestDatedLogsFolder) {
  Installation install;
  const std::wstring logs = install.folder / L"logs";
  ASSERT_TRUE(test::MakeFolder(logs));
  ASSERT_TRUE(test::MakeFolder(logs + L"\\20250105_101010.January"));
  ASSERT_TRUE(test::MakeFolder(logs + L"\\20251224_180000.Holidays"));
  ASSERT_TRUE(test::WriteFileBytes(install.folder / L"20251230_120000.Launcher.exe.log", "old"));
  ASSERT_EQ(0, install.Run(L""));
  EXPECT_EQ("old", test::ReadFileBytes(
                       logs + L"\\20251224_180000.Holidays\\Holidays.20251230_120000.Launcher.exe.log"));
  const std::string log = install.Log();  // now the only log beside the launcher
  EXPECT_NE(std::string::npos, log.find(" launcher started ")) << log;
}

}  // namespace
