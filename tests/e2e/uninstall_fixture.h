// Uninstallations end to end: an installation of the built launcher under
// the product's own names (those of the embedded configuration), the
// installed launcher started by the command a player would use, its
// temporary copy found and driven by real clicks on the virtual display,
// and the removal afterwards of everything the test made in the shared
// prefix (registry keys, shortcuts, folders, files pending deletion).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/product_names.h"
#include "shell/shortcuts.h"
#include "core/handle.h"
#include "support/temp_folder.h"

namespace e2e {

// The shortcut choices a player makes on the installer's pages, and the
// kind of installation they are made for.
struct ShortcutChoices {
  const char* name;  // the case's name
  bool standard;     // through the assistant; else portable
  bool desktop;
  bool programs;
  // Portable: the Programs shortcuts (and the uninstall shortcut) in a
  // group of the product's name, else in the Programs menu itself.
  // Standard: the group (always made) shows the launcher's icon.
  bool group;
  // Standard: installations of the product in other folders before this
  // one, which takes the next slot and its shown names ("... (2)").
  int others = 0;
};

// The case's name, for the test's output.
inline void PrintTo(const ShortcutChoices& choices, std::ostream* out) { *out << choices.name; }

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
// The lines of the copy's result page, once there are any.
std::vector<std::string> ResultLines(const TemporaryUninstaller& copy);
// Every shortcut on the desktops and anywhere in the Start menus of the
// user and of all users that starts something below folder.
std::vector<std::string> ShortcutsInto(const std::wstring& folder);
// The slot that holds folder in the product's list, or -1.
int SlotOf(const std::wstring& folder);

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

  // Makes the shortcut (removed in any case) and keeps its path in *into
  // when given; returns the path.
  std::wstring AddShortcut(const shell::ShortcutSpec& shortcut, const std::wstring& arguments,
                           bool folderIcon, std::vector<std::wstring>* into);
  // The installation's files but the launcher: some of the client's, and
  // the application list with one application, "Editor" (data\edit.exe).
  void MakeClientFiles();
  // A portable installation with the shortcuts its installer makes for the
  // choices, each kept in shortcuts_; returns the command of its uninstall
  // shortcut.
  std::wstring MakePortableInstallation(const ShortcutChoices& choices);
  // A standard installation made by the real assistant's Install command
  // for the choices, with the desktop shortcuts the launcher adds, each
  // kept in shortcuts_ when the test made it; returns the command of its
  // uninstall entry.
  std::wstring MakeStandardInstallation(const ShortcutChoices& choices);
  // Makes count existing installations the holders of the first slots.
  void TakeSlots(int count);
  void InstallThroughAssistant(const ShortcutChoices& choices);
  // Shortcuts of other programs beside the installation's, in the places
  // the removal searches, kept in others_.
  void MakeOtherShortcuts();
  // Runs the uninstall command as the player does, confirms in the copy it
  // started and returns the lines of the result page (empty when the copy
  // did not appear); the copy is closed again.
  std::vector<std::string> UninstallAsPlayer(const std::wstring& command,
                                             const std::wstring& folder);

  // The uninstall entry's command for slot; empty when there is none.
  static std::wstring UninstallString(int slot);
  std::wstring Launcher() const { return install_ + L"\\Launcher.exe"; }

  test::TempFolder root_;  // its name in the ANSI code page, for shortcuts
  std::wstring base_;      // root_'s path
  std::wstring install_;  // base_\Talvex Game
  std::wstring temp_;     // the temporary folder (of this test and its children)
  std::vector<std::wstring> shortcuts_;  // the installation's
  std::vector<std::wstring> others_;     // other programs'
  std::vector<std::wstring> newGroups_;  // Programs groups the test's run makes

 private:
  bool hadProductKey_ = false;
  bool hadUserKey_ = false;
  std::vector<std::wstring> created_;
};

}  // namespace e2e
