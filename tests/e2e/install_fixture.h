// First installations end to end: the branded launcher started from the
// prefix's downloads folder as a player would, its installer pages clicked
// or walked with the keyboard (real input) on the virtual display, the
// stand-in distributor server serving the client, and the prefix's
// registry, folders and shortcuts cleaned of the product before and after
// each test.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "e2e/product_names.h"
#include "e2e/update_run_fixture.h"
#include "support/child_process.h"

namespace e2e {

// The uninstall entry of the installation in slot 0.
extern const wchar_t kUninstallKey[];

// An additional application of a release: the files of its folder in its
// own "ext" pack, offered under its name and started with kExtAppArguments.
// Its program is a copy of the stand-in browser, which notes each start in
// "StandInBrowser.opened.txt" beside itself.
struct ExtApp {
  std::wstring folder;
  std::wstring program;  // in the folder
  std::string name;
  bool preselected;  // offered ticked
};
extern const wchar_t kExtAppArguments[];
// The application's files as the release holds them.
std::vector<test::TreeFile> ExtAppFiles(const ExtApp& app);
// The pack description of ClientFiles with that modification and the apps'
// packs besides.
std::string DescriptionWithExtApps(const std::string& modification,
                                   const std::vector<ExtApp>& apps);

// What the launcher's window showed, sampled by a thread of its own while
// pages and progress change faster than a test's steps: the texts of each
// watched window in the order they showed, a repeat of the last left out.
// Windows are read without a message to their thread (GetWindowText):
// static texts, not text fields.
class ShownTexts {
 public:
  ShownTexts() = default;
  ShownTexts(const ShownTexts&) = delete;
  ShownTexts& operator=(const ShownTexts&) = delete;
  ~ShownTexts() { Stop(); }

  // Watches the windows while visible, until Stop.
  void Start(const std::vector<HWND>& windows);
  void Stop();
  // The texts the window showed; only once stopped.
  const std::vector<std::wstring>& Of(size_t index) const { return texts_[index]; }

 private:
  void Run();

  std::vector<HWND> windows_;
  std::vector<std::vector<std::wstring>> texts_;  // the thread's until it ends
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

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

  // A folder for an installation of the player's choosing (a portable one,
  // or a standard one outside Program Files) whose path Wine can keep in a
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
  // Clicks into the text field, deletes its text with the keyboard and
  // types text.
  void TypeInto(HWND field, const std::wstring& text) const;
  // In the system's folder dialog that the launcher opened: types folder
  // into its edit line and confirms. False when the dialog did not show,
  // did not take the text or stayed open.
  bool ChooseInFolderDialog(const std::wstring& folder) const;
  // The dialog's window of the page numbers ("STEP n/total"), once the
  // shown page has a number; null after the guard.
  HWND WaitForStepNumber() const;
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
  // The launcher's shortcut on the user's desktop, as the uninstall entry
  // names it: made and pointing at the installed launcher, or not made.
  void ExpectDesktopShortcut(bool made) const;
  // The command lines the application was started with from install_, one
  // a line; empty when it was not started.
  std::string ExtAppStarts(const ExtApp& app) const;

  std::wstring downloads_;  // the launcher's folder in the downloads folder
  test::ChildProcess launcher_;
  HWND dialog_ = nullptr;
};

}  // namespace e2e
