// The end of an update run: the unpacker's result, the silent download's
// marker, the external applications, "tmp", the saved manifest and the
// start of the client or of the new launcher.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "logic/logic.h"
#include "logic/messages.h"
#include "logic/update_folders.h"
#include "update/manifest/manifest_copy.h"

namespace logic {
namespace {

const int kInvalidUpdatePackage = 19;
const int kErrorKind = 10;

}  // namespace

// The launch button: the new launcher when one was accepted, else the
// client.
void CLogic::PressLaunchButton() {
  if (launcherReplaced_) RestartLauncher(L"Launcher.tmp.exe");
  else RunClient();
}

// The download continues in the foreground: the tasks held back during the
// silent download are unpacked now, and the unpacker finishes once nothing
// is left to download.
void CLogic::RequestUnpackFinish() {
  if (silentFinished_) {
    // The silent download is over: its packs wait complete in "tmp" and the
    // unpacker has dropped its tasks. A new run unpacks them from there;
    // finishing this one would remove "tmp" with nothing unpacked.
    RestartLauncher(L"Launcher.exe");
    return;
  }
  unpacker_.Prepare(Dialog(), installFolder_, runMode_.mode == core::rmDownload, true);
  if (queue_.empty()) unpacker_.RequestFinish();
}

void CLogic::OnUnpackResult(LPARAM result) {
  if (result == 0) {
    LogLine(L"Finish unpack thread .. OK");
    if (!launcherReplaced_) {
      processAfterDownload();
    } else if (!startedByClient_ || startedByClientCritical_) {
      PressLaunchButton();
    }
    return;
  }
  LogLine(L"Finish unpack thread .. Fail");
  LogLine(unpacker_.ErrorText());
  if (result == 1) ShowMessageBoxById(kInvalidUpdatePackage, kErrorKind, MB_OK, true);
  else ShowFileError(unpacker_.CurrentEntry(), unpacker_.ErrorCode());
}

void CLogic::processAfterDownload() {
  LogLine(L"processAfterDownload();");
  const int mode = runMode_.mode;
  if (silent_) {
    // The packs stay complete in "tmp" for the next normal run.
    update::CreateSilentMarker(installFolder_);
    ::PostMessageW(Dialog(), core::eWindowsMessage_ExitRequest, core::eExit_SilentDownloadFinish, 0);
    return;
  }
  if (!fast_ && mode != core::rmDownload) {
    RunExternalApplications();
    checker_.WriteAppList(false);
  }
  LogLine(L"Remove tmp directory");
  const std::wstring tmp = installFolder_ + L"\\tmp";
  if (tmp.size() > 7) RemoveFolderWithContent(tmp);
  if (mode == core::rmDownload) {
    FinishDownloadTask();
    return;
  }
  update::DeleteSilentMarker(installFolder_);
  update::SaveManifestCopy(installFolder_, manifestText_, log_);
  if (ApplyActions(mode == core::rmInstall)) {
    LogLine(L"ApplyActions() - need exit");
    Quit();
    return;
  }
  if (fast_) {
    LogLine(L"Fast update finished .. OK");
    Quit();
    return;
  }
  if (mode == core::rmUpdate || launcherReplaced_ || config_.theme.singlePageMode) {
    if (!startedByClient_ || startedByClientCritical_) PressLaunchButton();
    return;
  }
  ShowStep(4);
}

// The chosen external applications, started from the installation without
// waiting for them.
void CLogic::RunExternalApplications() {
  LogLine(L"--- Run external applications ---");
  const bool admin = ::IsUserAnAdmin() != FALSE;
  for (const update::ExtAppInfo& app : extApps_) {
    if (!app.sel) continue;
    const std::wstring path = installFolder_ + L"\\" + app.exec;
    LogLine(L"  Run ext file: " + path);
    if (!core::FileExists(path)) {
      LogLine(L"   .. fail - file not found");
      continue;
    }
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = admin ? nullptr : L"runas";
    info.lpFile = path.c_str();
    info.lpParameters = app.cmdl.c_str();
    info.nShow = SW_HIDE;
    const bool executed = ::ShellExecuteExW(&info) != FALSE;
    const core::CScopedHandle process(info.hProcess);
    const bool started = executed && process.IsValid();
    LogLine(started ? L"   .. ok" : L"   .. fail");
  }
  LogLine(L"---------------------------------");
}

}  // namespace logic
