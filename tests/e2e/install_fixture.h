// First installations end to end: the branded launcher started from the
// prefix's downloads folder as a player would, its installer pages clicked
// or walked with the keyboard (real input) on the virtual display, the
// stand-in distributor server serving the client, and the prefix's
// registry, folders and shortcuts cleaned of the product before and after
// each test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "e2e/update_run_fixture.h"
#include "support/child_process.h"

namespace e2e {

// The product of the shipped configuration.
extern const wchar_t kRegPath[];
extern const wchar_t kFullName[];
// The uninstall entry of the installation in slot 0.
extern const wchar_t kUninstallKey[];

class InstallTest : public UpdateRunTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Removes every trace of the product from the prefix: its registry keys
  // and uninstall entries, the installation under Program Files, the
  // shortcuts of both kinds, the theme choice and the downloads folder.
  void RemoveProduct();
  // Chooses the theme by its name in the user's registry.
  void ChooseTheme(const std::wstring& name);
  // The branded launcher in a folder of the prefix's downloads folder.
  std::wstring LauncherInDownloads();
  // Starts it there; false when it does not start or shows no dialog.
  bool StartFromDownloads() { return StartIn(downloads_); }
  // Starts folder\Launcher.exe; false when it does not start or shows no
  // dialog.
  bool StartIn(const std::wstring& folder);

  // A folder for a portable installation whose path Wine can keep in a
  // shortcut (it stores targets in the ANSI code page, which the test
  // folder's name leaves); removed with the product.
  static std::wstring PortableParent();

  // The launcher's visible control with id, on whichever page shows it;
  // null when none is visible.
  HWND VisibleControl(int id) const;
  // The same, once one is visible (null after the guard).
  HWND WaitForControl(int id) const;
  // The control's window text, once it is visible.
  std::wstring ControlText(int id) const;
  // Clicks the centre of the control with the mouse (SendInput).
  void Click(int id) const;
  // Waits until the single install page shows its install options: the
  // window has grown to hold them. False when the guard passes first.
  bool WaitForInstallOptions() const;
  // The launcher's keyboard focus and caret (GetGUIThreadInfo of its
  // dialog's thread); zeroed when it cannot be read.
  GUITHREADINFO LauncherInput() const;
  // The id of the launcher's control with the keyboard focus; 0 when the
  // focus is on none.
  int FocusedControl() const;
  // Waits until the control id has the keyboard focus; false when the
  // guard passes first.
  bool WaitForFocus(int id) const;
  // The text of every launcher log in the downloads folder.
  std::string DownloadsLogs() const;
  // Waits for the launcher to end; its exit code.
  long WaitForLauncher();

  // The value of HKEY_LOCAL_MACHINE\<key>, empty when missing.
  static std::wstring MachineValue(const std::wstring& key, const wchar_t* name);
  // Whether HKEY_LOCAL_MACHINE\<key> grants the Users group full access.
  static bool KeyGrantsUsers(const std::wstring& key);

  // A standard installation in install_ as the player finds it: registered
  // in slot 0 with its uninstall entry and keys open to the users, holding
  // launcher's copy and every file of client, and the client started from
  // it with its identity (the client is closed).
  void ExpectStandardInstallation(const std::wstring& launcher,
                                  const std::vector<test::TreeFile>& client);
  // The launcher's shortcut in the all-users Programs folder: made and
  // pointing at the installed launcher, or not made.
  void ExpectProgramsShortcut(bool made) const;

  std::wstring downloads_;  // the launcher's folder in the downloads folder
  test::ChildProcess launcher_;
  HWND dialog_ = nullptr;
};

}  // namespace e2e
