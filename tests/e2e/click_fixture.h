// The launcher's click table as a player reaches it: the branded launcher
// started the way each kind of run starts (a first installation from the
// downloads folder, an update in a portable installation, the temporary
// uninstaller), its controls clicked at their centre with the real pointer
// on whichever page shows them, and what a click led to read back as the
// player sees it (pages, looks, texts, windows, the end of the process)
// and from the launcher log's line of the click table.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/pipe_endpoint.h"
#include "e2e/install_fixture.h"
#include "skin/images/skin_bitmap.h"

namespace e2e {

// How a run's launcher starts.
enum class Start {
  kInstall,            // from the downloads folder: a first installation
  kInstallVariant,     // the same, carrying the second archive (no shortcut
                       // page, an unlisted check box on the terms page)
  kUpdate,             // in a portable installation: its update
  kUpdateVariant,      // the same, carrying the second archive (the compact
                       // page's Cancel of an update shown)
  kUninstallPortable,  // "/ug": the uninstaller of a portable installation
  kUninstallStandard,  // "/u": of a standard one; its assistant's pipe name
                       // is taken by another, so the assistant never starts
};

// What the stand-in server holds for an installation or update run.
enum class Serving {
  kRelease,       // the client's release and the terms
  kExtApps,       // the same, offering four additional applications, none
                  // ticked (OfferedApps)
  kNoManifest,    // the release without its update manifest
  kManifestHeld,  // the manifest's answer held back while the run lasts
};

// The additional applications of Serving::kExtApps, in the order they are
// offered: "Map Editor", "Voice Chat", "Replay Viewer", "Screenshot Tool".
const std::vector<ExtApp>& OfferedApps();

// A message box as the player reads it.
struct Box {
  std::wstring text;  // the whole text; the box wraps it into its lines
  bool error;         // the error style: the list beside the error picture
  int buttons;        // MB_OK, MB_YESNO or MB_RETRYCANCEL
};
// "Are you sure?" before the launcher ends.
extern const Box kConfirm;
// The portable installation's help.
extern const Box kPortableHelp;
// The retry box of a request the server has nothing for (404).
extern const Box kNotFound;
// The retry box of a request to a server where nothing listens.
extern const Box kRefused;

class ClickTest : public InstallTest {
 protected:
  // A guard against a hang only.
  static const DWORD kEndLimitMs = 60000;

  void SetUp() override;
  void TearDown() override;

  // Makes what the run's launcher starts with: theme chosen, the server's
  // release and, for slow, the first pack served so slowly that its
  // download does not end while the test looks; false when something
  // could not be made.
  bool PrepareRun(Start start, const wchar_t* theme, bool slow,
                  Serving serving = Serving::kRelease);
  // Starts the prepared launcher; false when no dialog shows.
  bool Launch();
  bool StartLauncher(Start start, const wchar_t* theme, bool slow,
                     Serving serving = Serving::kRelease) {
    return PrepareRun(start, theme, slow, serving) && Launch();
  }
  // The language the launcher starts with (HKEY_CURRENT_USER's choice,
  // which an update takes first); forgotten after the test.
  void ChooseLanguage(const wchar_t* code);

  // Waits for the launcher to end; its exit code, -1 when it still runs
  // after the guard.
  long WaitForEnd() { return launcher_.Wait(kEndLimitMs); }
  // The launcher's log so far.
  std::string Log() const;
  // What follows "CLogic::OnBtnClicked: " on each finished line of the log.
  std::vector<std::string> ClickedNames() const;
  // Waits until the log holds count click lines; false after the guard.
  bool WaitForClicks(size_t count) const;
  // Waits until fragment is in the log at or after from; its position, or
  // std::string::npos after the guard.
  size_t WaitForLog(const std::string& fragment, size_t from = 0) const;
  // Waits until no control with id is visible; false after the guard.
  bool WaitHidden(int id) const;
  // The control's look with the pointer away from every control, once two
  // readings agree; empty when the control is not visible.
  skin::BitmapPixels Look(int id) const;
  // The height of the launcher's window.
  int WindowHeight() const;
  // The system's folder dialog that the launcher opened: waited for, its
  // Cancel button clicked, waited until it is gone; false when it did not
  // appear or stayed.
  bool CancelFolderDialog() const;
  // The addresses the stand-in browser was asked to open, waited for until
  // there are count of them.
  std::vector<std::string> OpenedAddresses(size_t count) const;
  // The lines of the message box's list of that style, as they show.
  std::vector<std::wstring> BoxLines(bool error) const;
  // Waits for box on the message box's page: its lines in the list of its
  // style (the other list hidden), its buttons shown and the other three
  // hidden.
  void ExpectBox(const Box& box) const;
  // The update's end: the client started from the installation (its
  // command line returned), every file of the release in place, the
  // launcher gone.
  std::string ExpectUpdateFinished();

  // The folder an installation run installs into (Program Files and the
  // full name, as the launcher suggests it); the installation of an update
  // or uninstall run.
  std::wstring InstallFolder() const { return install_; }

 private:
  void UseHttpStandIn();
  void RestoreHttpHandler();
  bool PrepareServing(Serving serving, bool slow);

  std::wstring exe_, arguments_;
  std::wstring logFolder_;
  std::wstring browser_;        // the stand-in browser's copy
  std::wstring httpHandler_;    // the prefix's command for http addresses before
  bool handlerSaved_ = false;
  bool handlerExisted_ = false;
  bool languageChosen_ = false;
  std::wstring overrides_;      // WINEDLLOVERRIDES before
  std::wstring temp_[2];        // TMP and TEMP before
  bool tempChanged_ = false;
  core::CPipeEndpoint takenPipe_;
};

}  // namespace e2e
