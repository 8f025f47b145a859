// Uninstalling as a player does: the uninstall shortcut of a portable
// installation or the uninstall entry of a standard one starts the
// installed launcher, which hands over to its temporary copy and ends; a
// real click on the copy's confirm button removes files, registration and
// shortcuts, and ends a launcher of the installation that still runs.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assistant/assistant_run.h"
#include "shell/install_guard.h"
#include "shell/shell_fixture.h"
#include "shell/shortcuts.h"
#include "core/assistant_protocol.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/registry.h"
#include "core/text.h"
#include "e2e/uninstall_fixture.h"
#include "skin/form/control_ids.h"
#include "support/child_process.h"
#include "support/input.h"
#include "support/launcher_run.h"
#include "support/refused_folders.h"
#include "support/temp_folder.h"
#include "update/checker/app_list.h"

namespace e2e {
namespace {

const char kCompleted[] = "Uninstall completed.";
const char kCompletedWithErrors[] = "Uninstall completed with errors.";
const wchar_t kUninstallKeys[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string Narrow(const std::wstring& text) { return core::WideToUtf8(text); }

// The lines of the result page, once there are any.
std::vector<std::string> ResultLines(const TemporaryUninstaller& copy) {
  HWND list = WaitForControl(copy.id, skin::kCtlErrors);
  std::vector<std::string> lines;
  if (!list) return lines;
  for (int wait = 0; wait < 100 && lines.empty(); ++wait) {
    for (const std::wstring& line : ListLines(list, copy.id))
      lines.push_back(Narrow(line));
    if (lines.empty()) ::Sleep(50);
  }
  return lines;
}

// The installation's files: the launcher, a few of the client's, the
// application list with one application.
void MakeClientFiles(const std::wstring& folder) {
  ASSERT_TRUE(test::MakeFolder(folder + L"\\data"));
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(test::WriteFileBytes(folder + L"\\data\\file " + std::to_wstring(i), "x"));
  ASSERT_TRUE(test::WriteFileBytes(folder + L"\\data\\edit.exe", "editor"));
  update::AppListRecord app = update::MakeAppListRecord(L"Editor", L"data\\edit.exe");
  ASSERT_TRUE(test::WriteFileBytes(folder + L"\\applist.dat",
                                   std::string(reinterpret_cast<const char*>(&app), sizeof app)));
}

class PortableUninstall : public UninstallRun {
 protected:
  std::wstring Launcher() const { return install_ + L"\\Launcher.exe"; }
  std::wstring ShownName() const { return std::wstring(kFullName) + L" Portable"; }

  // The portable installation with the shortcuts its installer makes: the
  // launcher's on the desktop and in the Programs group, the uninstall
  // shortcut there, and the application's.
  void MakeInstallation() {
    ASSERT_TRUE(test::MakeFolder(install_));
    CopyLauncher(Launcher(), true);
    ASSERT_TRUE(test::WriteFileBytes(install_ + L"\\guest.dat", ""));
    MakeClientFiles(install_);
    const std::wstring desktop = Add({Launcher(), ShownName(), CSIDL_DESKTOPDIRECTORY, L""});
    Add({Launcher(), ShownName(), CSIDL_PROGRAMS, kFullName});
    uninstallShortcut_ = Add({Launcher(), L"Uninstall " + std::wstring(kFullName),
                              CSIDL_PROGRAMS, kFullName},
                             L"/uninstall \"" + desktop + L"\"");
    Add({install_ + L"\\data\\edit.exe", L"Editor Portable", CSIDL_DESKTOPDIRECTORY, L""});
  }

  std::wstring Add(const shell::ShortcutSpec& shortcut, const std::wstring& arguments = L"") {
    const std::wstring path = shell::GetShortcutPath(shortcut);
    Forget(path);
    shortcuts_.push_back(path);
    EXPECT_TRUE(shell::CreateShortcut(shortcut, arguments, 0, false)) << Narrow(path);
    return path;
  }

  std::wstring uninstallShortcut_;
  std::vector<std::wstring> shortcuts_;
};

TEST_F(PortableUninstall, TheUninstallShortcutRemovesTheInstallationAndEndsItsOtherLauncher) {
  MakeInstallation();
  // A launcher of the installation that the player left running.
  test::ChildProcess other;
  ASSERT_TRUE(other.Start(Launcher(), L"", install_));
  HWND otherDialog = other.FindDialog(test::kLauncherHangGuardMs);
  ASSERT_TRUE(otherDialog);
  ::SetWindowPos(otherDialog, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);

  const test::ShortcutContent command = test::ReadShortcut(uninstallShortcut_);
  ASSERT_TRUE(command.loaded);
  ASSERT_EQ(Narrow(command.target), Narrow(Launcher()));
  ASSERT_EQ(RunCommand(L"\"" + command.target + L"\" " + command.arguments, command.workingFolder),
            0);
  TemporaryUninstaller copy = FindCopy(install_);
  ASSERT_NE(copy.id, 0u) << test::LauncherLogs(install_);
  Click(WaitForControl(copy.id, skin::kCtlUninstall));

  EXPECT_EQ(ResultLines(copy), std::vector<std::string>{kCompleted})
      << test::LauncherLogs(temp_);
  EXPECT_NE(other.Wait(test::kLauncherHangGuardMs), -1);
  EXPECT_FALSE(core::PathExists(install_));
  for (const std::wstring& shortcut : shortcuts_)
    EXPECT_FALSE(core::PathExists(shortcut)) << Narrow(shortcut);
  EXPECT_FALSE(core::PathExists(shell::ShortcutFolder(CSIDL_PROGRAMS, kFullName)));
  CloseCopy(copy);
}

// Runs a launcher copy as the temporary uninstaller of a portable
// installation in folder (which need not exist), confirms, and returns the
// lines of the result page; the launcher is closed again.
std::vector<std::string> UninstallPortableFolder(const std::wstring& folder,
                                                 const std::wstring& runner) {
  test::ChildProcess launcher;
  EXPECT_TRUE(launcher.Start(runner + L"\\Launcher.exe",
                             L" /ug \"" + folder + L"\\Talvex.lnk\" " + folder, runner));
  TemporaryUninstaller copy;
  copy.id = launcher.Id();
  Click(WaitForControl(copy.id, skin::kCtlUninstall));
  const std::vector<std::string> lines = ResultLines(copy);
  Click(WaitForControl(copy.id, skin::kCtlCloseUninstall));
  EXPECT_EQ(launcher.Wait(test::kLauncherHangGuardMs), 0);
  return lines;
}

// The folder went before the uninstaller ran: the result says so, and no
// progress was shown (no uninstaller thread ran).
TEST_F(PortableUninstall, AFolderAlreadyGoneEndsWithErrorsAndNoProgress) {
  const std::wstring runner = base_ + L"\\runner";
  ASSERT_TRUE(test::MakeFolder(runner));
  CopyLauncher(runner + L"\\Launcher.exe");
  EXPECT_EQ(UninstallPortableFolder(install_, runner),
            std::vector<std::string>{kCompletedWithErrors});
  const std::string log = test::LauncherLogs(runner);
  EXPECT_NE(log.find("Process Uninstall Finished"), std::string::npos) << log;
  EXPECT_EQ(log.find("Uninstaller thread"), std::string::npos) << log;
}

// A portable uninstallation pointed at each kind of system or user folder,
// each holding a marker, a launcher file and "guest.dat" as if it were an
// installation: the guard (asked in this process first) refuses every one,
// and nothing in them is deleted.
TEST_F(PortableUninstall, NoSystemOrUserFolderIsDeletedEvenWithTheInstallationsFiles) {
  const std::wstring runner = base_ + L"\\runner";
  ASSERT_TRUE(test::MakeFolder(runner));
  CopyLauncher(runner + L"\\Launcher.exe");
  for (const test::RefusedFolder& c : test::RefusedFolders()) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ("", test::CheckRefusedFolder(c.folder));
    const std::vector<std::wstring> files = {c.folder + L"\\uninstall e2e marker.txt",
                                             c.folder + L"\\guest.dat",
                                             c.folder + L"\\Launcher.exe"};
    for (const std::wstring& file : files) {
      ASSERT_FALSE(core::PathExists(file)) << Narrow(file);
      Forget(file);
      ASSERT_TRUE(test::WriteFileBytes(file, "keep")) << Narrow(file);
    }
    EXPECT_EQ(UninstallPortableFolder(c.folder, runner),
              std::vector<std::string>{kCompletedWithErrors});
    for (const std::wstring& file : files) {
      EXPECT_EQ(test::ReadFileBytes(file), "keep") << Narrow(file);
      ::DeleteFileW(file.c_str());
    }
  }
}

// The slot that holds folder in the product's list, or -1.
int SlotOf(const std::wstring& folder) {
  core::CRegKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, std::wstring(kRegPath) + L"\\Install")) return -1;
  for (int slot = 0; slot < 10; ++slot) {
    std::wstring value;
    const std::wstring name = slot ? L"Directory" + std::to_wstring(slot) : L"Directory";
    if (key.ReadString(name.c_str(), &value) &&
        core::SameTextIgnoringCase(value, folder))
      return slot;
  }
  return -1;
}

std::wstring UninstallString(int slot) {
  core::CRegKey key;
  std::wstring value;
  if (key.Open(HKEY_LOCAL_MACHINE,
               kUninstallKeys + std::wstring(kFullName) + L" " + std::to_wstring(slot)))
    key.ReadString(L"UninstallString", &value);
  return value;
}

// A standard installation made by the real assistant's Install command,
// with the launcher copied in and its desktop shortcut, as the installer
// leaves it.
TEST_F(UninstallRun, TheUninstallEntryRemovesAStandardInstallationThroughTheAssistant) {
  const std::wstring launcher = install_ + L"\\Launcher.exe";
  {
    test::CAssistantRun run(temp_);
    logic::AssistantInputs& in = run.inputs;
    in.installFolder = install_;
    in.serverUrl = L"http://127.0.0.1/";
    in.shortName = L"Talvex";
    in.fullName = kFullName;
    in.iconName = kFullName;
    in.regPath = kRegPath;
    in.clientProcess = L"GameClient.exe";
    in.helpLink = L"http://127.0.0.1/";
    in.iconCreatePrograms = true;
    in.installOrRename = true;  // the launcher's own shortcut, as a first installation
    ASSERT_TRUE(run.Run(core::eLauncherCmd_Install)) << run.AssistantLog();
    ASSERT_EQ(run.Error(), 0u) << run.AssistantLog();
  }
  UseTestTemp();  // the assistant's run gave the process its own back
  // The test's own assistant copy and its log: only the uninstaller's count.
  for (const wchar_t* file : {L"\\LauncherAssistant.exe", L"\\LauncherAssistant.exe.log"})
    ::DeleteFileW((temp_ + file).c_str());
  CopyLauncher(launcher);
  MakeClientFiles(install_);
  const shell::ShortcutSpec desktop = {launcher, kFullName, CSIDL_DESKTOPDIRECTORY, L""};
  Forget(shell::GetShortcutPath(desktop));
  ASSERT_TRUE(shell::CreateShortcut(desktop, L"", 0, false));
  const std::wstring programs = shell::ShortcutFolder(CSIDL_COMMON_PROGRAMS, kFullName);
  ASSERT_TRUE(core::PathExists(programs));
  const int slot = SlotOf(install_);
  ASSERT_GE(slot, 0);
  const std::wstring command = UninstallString(slot);
  ASSERT_NE(command.find(L"/uninstall"), std::wstring::npos) << Narrow(command);

  ASSERT_EQ(RunCommand(command, install_), 0);
  TemporaryUninstaller copy = FindCopy(install_);
  ASSERT_NE(copy.id, 0u) << test::LauncherLogs(install_);
  Click(WaitForControl(copy.id, skin::kCtlUninstall));

  EXPECT_EQ(ResultLines(copy), std::vector<std::string>{kCompleted})
      << test::LauncherLogs(temp_);
  EXPECT_FALSE(core::PathExists(install_));
  EXPECT_EQ(SlotOf(install_), -1);
  EXPECT_EQ(UninstallString(slot), L"");
  EXPECT_FALSE(core::PathExists(shell::GetShortcutPath(desktop)));
  EXPECT_FALSE(core::PathExists(programs));
  CloseCopy(copy);
  // The assistant's copy went with the launcher that started it.
  WIN32_FIND_DATAW found;
  core::CScopedFindHandle left(::FindFirstFileW((temp_ + L"\\LauncherAssistant*").c_str(), &found));
  EXPECT_FALSE(left.IsValid()) << Narrow(found.cFileName);
}

}  // namespace
}  // namespace e2e
