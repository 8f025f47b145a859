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

// The update run checks the client's front task.
void CLogic::StartCheck() { Placeholder(L"Update check"); }

void CLogic::DownloadLicense() { Placeholder(L"Licence download"); }

void CLogic::ShowMessageBoxById(int stringId, int kind, int buttons, bool errorStyle) {
  (void)kind;
  (void)buttons;
  (void)errorStyle;
  Placeholder(L"Message box \"" + skin::GetString(stringId) + L"\"");
}

// The unpacker is asked to finish its pending work by the update run.
void CLogic::RequestUnpackFinish() { Placeholder(L"Unpacker finish request"); }

void CLogic::ShowMessageBoxText(const std::wstring& text, int kind, int buttons, bool errorStyle) {
  (void)kind;
  (void)buttons;
  (void)errorStyle;
  Placeholder(L"Message box \"" + text + L"\"");
}

void CLogic::ResumeDownload() { Placeholder(L"Resume download"); }

void CLogic::SaveInstallerState() { Placeholder(L"Installer state"); }

// No uninstaller, checker or unpacker thread runs in this build.
void CLogic::StopUninstallerThread() {}
void CLogic::StopUpdateThreads() {}

}  // namespace logic
