// Uninstallations end to end: an installation of the built launcher under
// the product's own names (those of the embedded configuration), the
// installed launcher started by the command a player would use, its
// temporary copy found and driven by real clicks on the virtual display,
// and the removal afterwards of everything the test made in the shared
// prefix (registry keys, shortcuts, folders, files pending deletion).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/handle.h"
#include "support/temp_folder.h"

namespace e2e {

// The product's names in the embedded configuration.
extern const wchar_t kFullName[];
extern const wchar_t kRegPath[];

// The copy of the launcher that the installed launcher started.
struct TemporaryUninstaller {
  std::wstring path;  // "...\UNS<n>.exe"
  DWORD id = 0;
  core::CScopedHandle process;  // SYNCHRONIZE
};

// A visible control with id of a window of process id; null when none
// appears within the hang guard.
HWND WaitForControl(DWORD id, int controlId);
// A real click in the middle of control (which must be the window there).
void Click(HWND control);
// The lines of a list view of another process.
std::vector<std::wstring> ListLines(HWND list, DWORD processId);

class UninstallRun : public ::testing::Test {
 protected:
  UninstallRun();
  ~UninstallRun() override;

  // Makes temp_ the temporary folder of the test and of what it starts.
  void UseTestTemp();
  // The built launcher copied to path; with a server that never answers
  // when branded, so it keeps running as a launcher of the installation.
  void CopyLauncher(const std::wstring& path, bool branded = false);
  // Runs a command line (a quoted program and its arguments, as shortcuts
  // and uninstall entries give them) in folder and waits for its end;
  // returns the exit code, -1 when it did not start or end.
  long RunCommand(const std::wstring& commandLine, const std::wstring& folder);
  // The copy named in the installed launcher's log of folder, running.
  TemporaryUninstaller FindCopy(const std::wstring& folder);

  // Ends the copy with its close button and checks that it leaves no file
  // but itself, registered for deletion at the next start of Windows.
  void CloseCopy(TemporaryUninstaller& copy);

  // The shortcuts the test made or the flow made, to remove in any case.
  void Forget(const std::wstring& path) { created_.push_back(path); }

  test::TempFolder root_;  // its name in the ANSI code page, for shortcuts
  std::wstring base_;      // root_'s path
  std::wstring install_;  // base_\Talvex Game
  std::wstring temp_;     // the temporary folder (of this test and its children)

 private:
  bool hadProductKey_ = false;
  bool hadUserKey_ = false;
  std::vector<std::wstring> created_;
  std::vector<std::wstring> newGroups_;  // Programs groups the test's run makes
};

}  // namespace e2e
