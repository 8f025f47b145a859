// The steps of CLogic's start, run and end that belong to the flows built
// later (client start, silent download and tray, pages,
// message box, update run, assistant). Until then each writes one line and
// gives the result that lets the caller go on.
#include "core/config/config_query.h"
#include "logic/logic.h"
#include "skin/localisation/current_language.h"

namespace logic {

void CLogic::Placeholder(const std::wstring& what) const {
  LogLine(what + L": not available in this build");
}

bool CLogic::TryMigration() {
  Placeholder(L"Migration");
  return false;
}

bool CLogic::IsClientRunning() {
  Placeholder(L"IsClientRunning");
  return false;
}

SilentDownloadMode CLogic::DecideSilentDownloadMode() {
  Placeholder(L"Silent download mode");
  return sdmFull;
}

HWND CLogic::FindClientWindow() {
  Placeholder(L"Searching for client windows");
  return nullptr;
}

void CLogic::BringToFront(HWND window) {
  (void)window;
  Placeholder(L"BringToFront");
}

bool CLogic::CheckSkinControls() {
  Placeholder(L"Skin controls check");
  return true;
}

void CLogic::PrepareDialogControls() { Placeholder(L"Dialog controls and page texts"); }

void CLogic::ChooseInstallFolder(const std::wstring& folder) {
  Placeholder(L"Installation folder choice (" + folder + L")");
}

void CLogic::ShowWaitingPage(int kind) {
  Placeholder(L"Waiting page " + std::to_wstring(kind));
}

void CLogic::ShowStep(int step) { Placeholder(L"Step " + std::to_wstring(step)); }

void CLogic::SetTaskbarIdentity() { Placeholder(L"Taskbar identity"); }

// Without the silent download the launcher stays visible, so that the
// player can still close it.
void CLogic::SetSilentDownload(bool silent) {
  Placeholder(silent ? L"SetSilentDownload(true)" : L"SetSilentDownload(false)");
  ShowLauncherWindow(true);
}

void CLogic::ShowRuntimeMissingBox() {
  Placeholder(kbUrl_.empty() ? L"Runtime update box (no address)" : L"Runtime update box");
}

bool CLogic::CheckRights() {
  Placeholder(L"Registry and folder checks");
  return true;
}

bool CLogic::ReplaceLauncherIfNeeded() {
  Placeholder(L"Launcher replacement check");
  return false;
}

bool CLogic::StartTemporaryUninstaller() {
  Placeholder(L"Temporary uninstaller");
  return false;
}

void CLogic::StartRenaming() { Placeholder(L"Renaming by the assistant"); }

void CLogic::DownloadRuntimeUpdate() { Placeholder(L"Runtime update download"); }

void CLogic::StartUpdate() { Placeholder(L"Update run"); }

void CLogic::DownloadLicense() { Placeholder(L"Licence download"); }

void CLogic::ShowMessageBoxById(int stringId, int kind, int buttons, bool errorStyle) {
  (void)kind;
  (void)buttons;
  (void)errorStyle;
  Placeholder(L"Message box \"" + skin::GetString(stringId) + L"\"");
}

void CLogic::ResumeDownload() { Placeholder(L"Resume download"); }

void CLogic::ShowLauncherWindow(bool show) {
  HWND dialog = dialog_.Window();
  if (dialog) {
    ::ShowWindow(dialog, show ? SW_SHOW : SW_HIDE);
    if (show) ::SetForegroundWindow(dialog);
  }
  windowShown_ = show;
}

void CLogic::ShowTrayIcon(bool show) {
  if (trayShown_ == show) return;
  // No icon is added, so trayShown_ stays as it is.
  Placeholder(show ? L"ShowTrayIcon(true)" : L"ShowTrayIcon(false)");
}

void CLogic::ShowTrayBalloon(bool show) {
  Placeholder(show ? L"ShowTrayBalloon(true)" : L"ShowTrayBalloon(false)");
}

void CLogic::SaveInstallerState() { Placeholder(L"Installer state"); }

// No uninstaller, checker or unpacker thread runs in this build.
void CLogic::StopUninstallerThread() {}
void CLogic::StopUpdateThreads() {}

}  // namespace logic
