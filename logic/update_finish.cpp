// The end of an update run: the unpacker's result, the silent download's
// marker, the external applications, "tmp", the saved manifest and the
// start of the client or of the new launcher.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "logic/messages.h"
#include "shell/folder_tree.h"
#include "logic/update_run.h"
#include "update/manifest/manifest_copy.h"
#include "skin/form/steps.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {


}  // namespace

// The launch button: the new launcher when one was accepted, else the
// client.
void CUpdateRun::Launch() { n_.client->Launch(launcherReplaced_); }

// The download continues in the foreground: the tasks held back during the
// silent download are unpacked now, and the unpacker finishes once nothing
// is left to download.
void CUpdateRun::RequestUnpackFinish(bool silentFinished) {
  if (unpackFinishRequested_) return;
  unpackFinishRequested_ = true;
  if (silentFinished) {
    // The silent download is over: its packs wait complete in "tmp" and the
    // unpacker has dropped its tasks. A new run unpacks them from there;
    // finishing this one would remove "tmp" with nothing unpacked.
    n_.client->RestartLauncher(L"Launcher.exe");
    return;
  }
  unpacker_.Prepare(n_.view->Window(), context_.installFolder,
                    context_.Mode() == core::rmDownload, true);
  if (queue_.empty()) unpacker_.RequestFinish();
}

void CUpdateRun::OnUnpackResult(LPARAM result) {
  if (result == 0) {
    Log(L"Finish unpack thread .. OK");
    if (!launcherReplaced_) {
      AfterDownload();
    } else if (!context_.flags.startedByClient || context_.flags.startedByClientCritical) {
      Launch();
    }
    return;
  }
  Log(L"Finish unpack thread .. Fail");
  Log(unpacker_.ErrorText());
  if (result == 1) n_.view->ShowMessageBoxById(skin::kStrInvalidUpdatePackage, kBoxQuit, MB_OK, false);
  else n_.view->ShowFileError(unpacker_.CurrentEntry(), unpacker_.ErrorCode());
}

void CUpdateRun::AfterDownload() {
  Log(L"processAfterDownload();");
  const int mode = context_.Mode();
  const std::wstring& folder = context_.installFolder;
  if (n_.client->Silent()) {
    // The packs stay complete in "tmp" for the next normal run.
    update::CreateSilentMarker(folder);
    ::PostMessageW(n_.view->Window(), core::eWindowsMessage_ExitRequest,
                   core::eExit_SilentDownloadFinish, 0);
    return;
  }
  const bool fast = context_.flags.fast;
  if (!fast && mode != core::rmDownload) {
    RunExternalApplications();
    checker_.WriteAppList(false);
  }
  if (mode == core::rmDownload) {
    RemoveTmp();
    n_.client->FinishDownloadTask();
    return;
  }
  // The new launcher starts its own run, which may fill "tmp" again: it
  // goes first. The client needs nothing from it: the client's start does
  // not wait for the part files to be deleted.
  if (launcherReplaced_) RemoveTmp();
  FinishRun(mode, fast);
  if (!launcherReplaced_) RemoveTmp();
}

void CUpdateRun::FinishRun(int mode, bool fast) {
  const std::wstring& folder = context_.installFolder;
  update::DeleteSilentMarker(folder);
  update::SaveManifestCopy(folder, manifestText_, context_.log);
  if (n_.actions->ApplyActions(mode == core::rmInstall)) {
    n_.launcher->Quit();
    return;
  }
  if (fast) {
    Log(L"Fast update finished .. OK");
    n_.launcher->Quit();
    return;
  }
  if (mode == core::rmUpdate || launcherReplaced_ || context_.SinglePage()) {
    if (!context_.flags.startedByClient || context_.flags.startedByClientCritical) Launch();
    return;
  }
  n_.view->ShowStep(skin::kStepCompletion);
}

void CUpdateRun::RemoveTmp() {
  Log(L"Remove tmp directory");
  const std::wstring tmp = context_.InFolder(L"tmp");
  if (tmp.size() > 7) shell::RemoveFolderTree(tmp);
}

// The chosen external applications, started from the installation without
// waiting for them.
void CUpdateRun::RunExternalApplications() {
  Log(L"--- Run external applications ---");
  const bool admin = ::IsUserAnAdmin() != FALSE;
  for (const update::ExtAppInfo& app : extApps_) {
    if (!app.sel) continue;
    const std::wstring path = context_.InFolder(app.exec);
    Log(L"  Run ext file: " + path);
    if (!core::FileExists(path)) {
      Log(L"   .. fail - file not found");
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
    Log(started ? L"   .. ok" : L"   .. fail");
  }
  Log(L"---------------------------------");
}

}  // namespace logic
