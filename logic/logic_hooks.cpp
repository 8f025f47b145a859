// The steps of CLogic's start, run and end that belong to the flows built
// later (client start, silent download and tray, pages,
// message box, update run, assistant). Until then each writes one line and
// gives the result that lets the caller go on.
#include "core/config/config_query.h"
#include "core/config/executable_crc.h"
#include "core/file.h"
#include "core/text.h"
#include "logic/logic.h"
#include "skin/localisation/current_language.h"

namespace logic {
namespace {

// The steps that show the waiting page in multi-page and single-page themes.
const int kWaitingStep = 11;
const int kSinglePageWaitingStep = 4;
const int kTermsStep = 1;

}  // namespace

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

// Shows the waiting step itself, so the window has a face until the page
// texts are filled in.
void CLogic::ShowWaitingPage(int kind) {
  Placeholder(L"Waiting page " + std::to_wstring(kind));
  ShowStep(config_.theme.singlePageMode ? kSinglePageWaitingStep : kWaitingStep);
  // The download service's page: the launcher waits for the client's task.
  if (kind == 6) waitingForTask_ = true;
}

void CLogic::ShowDownloadPage() { Placeholder(L"Download page"); }

void CLogic::ShowFileError(const std::string& entry, int32_t errorCode) {
  Placeholder(L"File error box (" + core::Utf8ToWide(entry) + L", error " +
              std::to_wstring(errorCode) + L")");
}

bool CLogic::ApplyActions(bool install) {
  Placeholder(install ? L"ApplyActions(true)" : L"ApplyActions(false)");
  return false;
}


void CLogic::ShowRuntimeMissingBox() {
  Placeholder(kbUrl_.empty() ? L"Runtime update box (no address)" : L"Runtime update box");
}

// Once per process, before the first work starts.
bool CLogic::ReplaceLauncherIfNeeded() {
  if (replaceChecked_) return false;
  replaceChecked_ = true;
  return replaceLoader();
}

void CLogic::StartRenaming() { Placeholder(L"Renaming by the assistant"); }

void CLogic::DownloadRuntimeUpdate() { Placeholder(L"Runtime update download"); }

// Until the licence is downloaded and shown, the terms page comes at once,
// so that the installer's pages can be walked.
void CLogic::DownloadLicense() {
  Placeholder(L"Licence download");
  ShowPage(kTermsStep);
}

void CLogic::ShowMessageBoxById(int stringId, int kind, int buttons, bool errorStyle) {
  (void)kind;
  (void)buttons;
  (void)errorStyle;
  Placeholder(L"Message box \"" + skin::GetString(stringId) + L"\"");
}

void CLogic::ShowMessageBoxText(const std::wstring& text, int kind, int buttons, bool errorStyle) {
  (void)kind;
  (void)buttons;
  (void)errorStyle;
  Placeholder(L"Message box \"" + text + L"\"");
}

void CLogic::ResumeDownload() { Placeholder(L"Resume download"); }

void CLogic::SaveInstallerState() { Placeholder(L"Installer state"); }

// The checker ends at its next test; the unpacker writes its pending blocks
// to their part files first, so a later run resumes there.
void CLogic::StopUpdateThreads() {
  checker_.StopCheck();
  checker_.Stop(1000);
  unpacker_.StopUnpack();
  unpacker_.Stop(1000);
}

}  // namespace logic
