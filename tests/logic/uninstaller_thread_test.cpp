// The portable uninstaller thread on its own, reporting to a window of the
// test that records every message with the time it was posted: the
// installation's files and shortcuts go, progress keeps its pace, folders
// that are no portable installation are left whole, and a stop ends it
// without a word.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/install_guard.h"
#include "shell/shortcuts.h"
#include "core/file.h"
#include "core/messages.h"
#include "core/text.h"
#include "logic/uninstaller_thread.h"
#include "support/native_process.h"
#include "support/refused_folders.h"
#include "support/temp_folder.h"
#include "update/checker/app_list.h"

namespace {

const DWORD kResultWaitMs = 120000;
// What the pace rule allows between two progress messages.
const DWORD kMinimumGapMs = 56;
const DWORD kClockSlackMs = 1;

std::string Narrow(const std::wstring& text) { return core::WideToUtf8(text); }

struct Posted {
  UINT message;
  int value;
  DWORD time;  // when it was posted (GetMessageTime)
};

// A window of the test thread that keeps what the uninstaller posts.
class CRecorder {
 public:
  CRecorder() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &CRecorder::WindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"UninstallerRecorder";
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowW(L"UninstallerRecorder", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~CRecorder() { ::DestroyWindow(window_); }

  HWND Window() const { return window_; }
  // Handles messages until the result came or waitMs passed; false when it
  // did not come.
  bool WaitForResult(DWORD waitMs = kResultWaitMs) {
    const DWORD start = ::GetTickCount();
    MSG message;
    while (!HasResult() && ::GetTickCount() - start < waitMs) {
      if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0)
        continue;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    }
    return HasResult();
  }
  // Handles what is queued for a while (to see that nothing comes).
  void PumpFor(DWORD ms) {
    const DWORD start = ::GetTickCount();
    MSG message;
    while (::GetTickCount() - start < ms) {
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
      ::Sleep(10);
    }
  }
  bool HasResult() const { return Result() >= 0; }
  int Result() const {
    for (const Posted& p : posted_)
      if (p.message == core::eWindowsMessage_UninstallThreadResult) return p.value;
    return -1;
  }
  std::vector<Posted> Progress() const {
    std::vector<Posted> progress;
    for (const Posted& p : posted_)
      if (p.message == core::eWindowsMessage_UninstallProgress) progress.push_back(p);
    return progress;
  }
  size_t Count() const { return posted_.size(); }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CRecorder*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && (message == core::eWindowsMessage_UninstallProgress ||
                 message == core::eWindowsMessage_UninstallThreadResult)) {
      self->posted_.push_back({message, static_cast<int>(lParam),
                               static_cast<DWORD>(::GetMessageTime())});
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  std::vector<Posted> posted_;
};

// A portable installation of the test: Launcher.exe, guest.dat, files in
// subfolders, an application list; the player's shortcuts named after the
// uninstall path and the list, in the places the uninstaller cleans.
class UninstallerThread : public ::testing::Test {
 protected:
  UninstallerThread()
      : temp_(true),
        fullName_(L"Talvex Uninstaller \u00c4 " + std::to_wstring(::GetCurrentProcessId())),
        name_(fullName_ + L" Portable (2)"),
        folder_(temp_ / L"Game folder") {}

  ~UninstallerThread() override {
    for (const shell::ShortcutSpec& shortcut : shortcuts_) shell::DeleteShortcut(shortcut);
    for (int programs : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
      const std::wstring group = shell::ShortcutFolder(programs, fullName_);
      if (!group.empty()) test::RemoveTree(group);
    }
  }

  void MakeInstallation(int files) {
    ASSERT_TRUE(test::MakeFolder(folder_));
    ASSERT_TRUE(test::WriteFileBytes(folder_ + L"\\Launcher.exe", "launcher"));
    ASSERT_TRUE(test::WriteFileBytes(folder_ + L"\\guest.dat", ""));
    for (int i = 0; i < files; ++i) {
      const std::wstring sub = folder_ + L"\\data " + std::to_wstring(i % 10);
      test::MakeFolder(sub);
      ASSERT_TRUE(test::WriteFileBytes(sub + L"\\file " + std::to_wstring(i) + L".bin", "x"));
    }
    std::vector<update::AppListRecord> apps = {update::MakeAppListRecord(L"Editor", L"data 1\\edit.exe")};
    std::string bytes(reinterpret_cast<const char*>(apps.data()), sizeof(update::AppListRecord));
    ASSERT_TRUE(test::WriteFileBytes(folder_ + L"\\applist.dat", bytes));
  }

  // The uninstall path the launcher was given: its desktop shortcut.
  std::wstring UninstallPath() const {
    return L"\"" + shell::GetShortcutPath({Launcher(), name_, CSIDL_DESKTOPDIRECTORY, L""}) + L"\"";
  }
  std::wstring Launcher() const { return folder_ + L"\\Launcher.exe"; }

  void AddShortcut(const shell::ShortcutSpec& shortcut, const std::wstring& arguments = L"") {
    shortcuts_.push_back(shortcut);
    ASSERT_TRUE(shell::CreateShortcut(shortcut, arguments, 0, false)) << Narrow(shortcut.name);
    ASSERT_TRUE(core::FileExists(shell::GetShortcutPath(shortcut))) << Narrow(shortcut.name);
  }

  void MakeShortcuts() {
    const std::wstring editor = folder_ + L"\\data 1\\edit.exe";
    ASSERT_TRUE(test::WriteFileBytes(editor, "editor"));
    AddShortcut({Launcher(), name_, CSIDL_DESKTOPDIRECTORY, L""});
    AddShortcut({Launcher(), name_, CSIDL_STARTMENU, L""});
    AddShortcut({Launcher(), name_, CSIDL_PROGRAMS, fullName_});
    AddShortcut({Launcher(), L"Uninstall " + fullName_, CSIDL_PROGRAMS, fullName_},
                L"/uninstall " + UninstallPath());
    // Made without a Programs group: in the Programs menu itself.
    AddShortcut({Launcher(), name_, CSIDL_PROGRAMS, L""});
    AddShortcut({Launcher(), L"Uninstall " + fullName_, CSIDL_PROGRAMS, L""},
                L"/uninstall " + UninstallPath());
    // The applications' shortcuts carry the installation's suffix, or none.
    AddShortcut({editor, L"Editor (2)", CSIDL_DESKTOPDIRECTORY, L""});
    AddShortcut({editor, L"Editor (2)", CSIDL_PROGRAMS, fullName_});
    AddShortcut({editor, L"Editor", CSIDL_PROGRAMS, L""});
    // A shortcut the player renamed still starts the launcher.
    AddShortcut({Launcher(), L"My game " + std::to_wstring(::GetCurrentProcessId()),
                 CSIDL_DESKTOPDIRECTORY, L""});
  }

  logic::UninstallSettings Settings(const std::wstring& folder, HWND window) const {
    return {window, UninstallPath(), folder, L"Launcher.exe", fullName_};
  }

  // What one run of the uninstaller on a folder posted and left.
  struct Outcome {
    int result = -1;
    std::vector<Posted> progress;
    std::wstring error;
  };
  Outcome Uninstall(const std::wstring& folder) const {
    CRecorder recorder;
    logic::CUninstallerThread uninstaller;
    uninstaller.SetSettings(Settings(folder, recorder.Window()));
    EXPECT_TRUE(uninstaller.Start());
    EXPECT_TRUE(recorder.WaitForResult());
    EXPECT_TRUE(uninstaller.Stop(kResultWaitMs));
    return {recorder.Result(), recorder.Progress(), uninstaller.ErrorText()};
  }

  test::TempFolder temp_;
  std::wstring fullName_;
  std::wstring name_;
  std::wstring folder_;
  std::vector<shell::ShortcutSpec> shortcuts_;
};

TEST(UninstallShortcutNames, TheNameComesFromThePathAndTheSuffixFromItsEnd) {
  const struct {
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* suffix;
  } cases[] = {
      {L"\"C:\\Users\\p\\Desktop\\Talvex Online Portable.lnk\"", L"Talvex Online Portable",
       L" Portable"},
      {L"\"C:\\Users\\p\\Desktop\\Talvex Online Portable (2).lnk\"",
       L"Talvex Online Portable (2)", L" (2)"},
      {L"\"C:\\Desk.top\\Talvex (10).lnk\"", L"Talvex (10)", L" (10)"},
      {L"\"C:\\Desktop\\Talvex.lnk\"", L"Talvex", L""},
      {L"Talvex Online", L"Talvex Online", L" Online"},
      {L"\"\"", L"", L""},
      {L"", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    const std::wstring name = logic::UninstallShortcutName(c.path);
    EXPECT_EQ(Narrow(name), Narrow(c.name));
    EXPECT_EQ(Narrow(logic::ShortcutNameSuffix(name)), Narrow(c.suffix));
  }
}

TEST_F(UninstallerThread, TheFilesAndShortcutsGoWithProgressAtItsPace) {
  MakeInstallation(2000);
  MakeShortcuts();
  const Outcome outcome = Uninstall(folder_);
  EXPECT_EQ(outcome.result, 0) << Narrow(outcome.error);
  EXPECT_FALSE(core::PathExists(folder_));
  for (const shell::ShortcutSpec& shortcut : shortcuts_)
    EXPECT_FALSE(core::FileExists(shell::GetShortcutPath(shortcut))) << Narrow(shortcut.name);
  EXPECT_FALSE(core::PathExists(shell::ShortcutFolder(CSIDL_PROGRAMS, fullName_)));

  const std::vector<Posted>& progress = outcome.progress;
  // 0, 100 and at least two in between for the pace to be seen; how many
  // more depends on how fast the machine deletes.
  ASSERT_GE(progress.size(), 4u);
  EXPECT_EQ(progress.front().value, 0);
  EXPECT_EQ(progress.back().value, 100);
  for (size_t i = 1; i < progress.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(progress[i].value, progress[i - 1].value);
    if (progress[i].value != 100) {
      EXPECT_LE(progress[i].value, 99);
      // The thread paces by GetTickCount; a message's time is stamped by the
      // Wine server's own clock, which may read up to a millisecond apart.
      EXPECT_GE(progress[i].time - progress[i - 1].time + kClockSlackMs, kMinimumGapMs);
    }
  }
}

// The folder comes from a command line anyone may write: each kind of
// system or user folder stays whole, whatever it holds. The guard is asked
// in this process first; the uninstaller only runs once it is known to
// refuse.
TEST_F(UninstallerThread, SystemAndUserFoldersAreNeverDeleted) {
  for (const test::RefusedFolder& c : test::RefusedFolders()) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ("", test::CheckRefusedFolder(c.folder));
    const std::wstring marker = c.folder + L"\\uninstaller test marker " +
                                std::to_wstring(::GetCurrentProcessId()) + L".txt";
    ASSERT_TRUE(test::WriteFileBytes(marker, "keep")) << Narrow(marker);
    const Outcome outcome = Uninstall(c.folder);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_TRUE(outcome.progress.empty());
    EXPECT_EQ(test::ReadFileBytes(marker), "keep") << Narrow(marker);
    ::DeleteFileW(marker.c_str());
  }
}

TEST_F(UninstallerThread, AFolderWithoutTheLauncherOrGuestMarkerIsNotDeleted) {
  MakeInstallation(5);
  for (const wchar_t* missing : {L"guest.dat", L"Launcher.exe"}) {
    SCOPED_TRACE(Narrow(missing));
    const std::wstring file = folder_ + L"\\" + missing;
    const std::string kept = test::ReadFileBytes(file);
    ASSERT_TRUE(::DeleteFileW(file.c_str()));
    const Outcome outcome = Uninstall(folder_);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_NE(Narrow(outcome.error), "");
    EXPECT_TRUE(core::FileExists(folder_ + L"\\applist.dat"));
    EXPECT_TRUE(core::FileExists(folder_ + L"\\data 4\\file 4.bin"));
    ASSERT_TRUE(test::WriteFileBytes(file, kept));
  }
}

// A link in the installation is removed where the system can remove it
// alone, and never followed: what it points to stays.
TEST_F(UninstallerThread, LinksInTheInstallationAreNeverFollowed) {
  MakeInstallation(5);
  test::TempFolder outside;
  ASSERT_TRUE(test::WriteFileBytes(outside / L"victim.txt", "keep"));
  for (const auto& link : {std::make_pair(outside.Path(), folder_ + L"\\folder link"),
                           std::make_pair(outside / L"victim.txt", folder_ + L"\\file link.txt")}) {
    int code = -1;
    ASSERT_TRUE(test::RunNativeProgram(L"Z:\\usr\\bin\\ln",
                                       {"-s", test::UnixPath(link.first), test::UnixPath(link.second)},
                                       temp_ / L"ln.log", 30000, &code));
    ASSERT_EQ(code, 0);
  }
  const Outcome outcome = Uninstall(folder_);
  EXPECT_EQ(test::ReadFileBytes(outside / L"victim.txt"), "keep");
  EXPECT_FALSE(core::PathExists(folder_ + L"\\data 4\\file 4.bin"));
  EXPECT_FALSE(core::PathExists(folder_ + L"\\Launcher.exe"));
  // A link the system could not remove alone keeps the folder, and the
  // result says so.
  EXPECT_EQ(outcome.result, core::PathExists(folder_) ? 1 : 0);
  int code = -1;
  test::RunNativeProgram(L"Z:\\usr\\bin\\rm", {"-rf", test::UnixPath(folder_)}, temp_ / L"rm.log",
                         30000, &code);
}

TEST_F(UninstallerThread, AStopEndsTheWorkAndNothingMoreIsPosted) {
  MakeInstallation(3000);
  CRecorder recorder;
  logic::CUninstallerThread uninstaller;
  uninstaller.SetSettings(Settings(folder_, recorder.Window()));
  ASSERT_TRUE(uninstaller.Start());
  // Into the deletion: the first progress past 0.
  const DWORD start = ::GetTickCount();
  while (recorder.Progress().size() < 2 && ::GetTickCount() - start < kResultWaitMs)
    recorder.PumpFor(20);
  uninstaller.RequestStop();
  EXPECT_TRUE(uninstaller.Stop(1000));
  const size_t posted = recorder.Count();
  recorder.PumpFor(300);
  EXPECT_EQ(recorder.Count(), posted);
  EXPECT_FALSE(recorder.HasResult());
  EXPECT_TRUE(core::FileExists(folder_ + L"\\Launcher.exe"));
  EXPECT_TRUE(core::PathExists(folder_ + L"\\data 9"));
}

}  // namespace
