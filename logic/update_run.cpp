// The update run up to the download: the manifest request and its archive,
// the checker's stages and the decision whether this launcher downloads.
#include "core/assistant_protocol.h"
#include "core/text.h"
#include "logic/logic.h"
#include "logic/messages.h"
#include "logic/update_folders.h"
#include "skin/localisation/current_language.h"
#include "update/manifest/compressed_manifest.h"
#include "update/manifest/manifest_copy.h"
#include "update/manifest/manifest_model.h"

namespace logic {
namespace {

const int kInvalidUpdateInformation = 21;
const int kErrorKind = 10;

const wchar_t* YesNo(bool value) { return value ? L"true" : L"false"; }

}  // namespace

void CLogic::StartUpdate() {
  // The update folder is the installation; a first installation has chosen
  // it by now.
  if (installFolder_.empty()) ChooseInstallFolder(std::wstring());
  updateBase_ = config_.updatePath;
  attempts_ = 0;
  manifestRequested_ = true;
  if (!downloader_ || !downloader_->DownloadUpdateXml(updateBase_ + update::kManifestFileName))
    LogLine(L"update.rxml request could not be sent");
}

void CLogic::OnUpdateXmlData(const core::CBuffer& response) {
  urlSelector_.AcceptCustomUrl();
  LogLine(L"update.rxml Received");
  std::string text;
  if (!update::ExtractManifest(response.Data(), response.Size(), update::kManifestEntryName,
                               &text)) {
    // An archive that cannot be read is not asked for again.
    attempts_ = 6;
    OnDownloadFailed(download::CDownloader::eJob_UpdateXml, 0, 0,
                     core::WideToUtf8(skin::GetString(kInvalidUpdateInformation)));
    return;
  }
  manifestText_ = text;
  LogLine(L"--- start Update.xml ---");
  LogLine(core::Utf8ToWide(manifestText_));
  LogLine(L"--- end Update.xml ---");
  if (runMode_.mode == core::rmUpdate) update::LoadManifestCopy(installFolder_, &previousManifestText_, log_);
  StartCheck();
}

void CLogic::StartCheck() {
  waitingForTask_ = false;
  const int mode = runMode_.mode;
  update::CCheckerThread& c = checker_;
  std::string saved;
  const bool fastMode = mode != core::rmDownload && fast_ &&
                        update::LoadManifestCopy(installFolder_, &saved, nullptr) && !saved.empty();
  c.installDir = installFolder_;
  c.launcherName = L"Launcher.exe";
  c.window = Dialog();
  c.queue = &queue_;
  c.newManifestText = manifestText_;
  c.language = languages_.ChosenCode();
  c.canRun = false;
  c.launcherUpdate = false;
  if (fastMode) {
    LogLine(L"Init check thread (fast mode)");
    c.oldManifestText = previousManifestText_.empty() ? saved : previousManifestText_;
    c.fastMode = true;
    c.addOnly = false;
    c.updateMode = true;
    c.cleanUp = false;
  } else {
    LogLine(L"Init check thread");
    if (mode == core::rmDownload && tasks_.empty()) {
      LogLine(L"Wait task for download");
      OnManifestReady();
      return;
    }
    if (mode == core::rmDownload) {
      c.InitTask(installFolder_, manifestText_, Dialog(), &queue_, tasks_.front().names);
    } else {
      c.cleanUp = !IsClientRunning() && silentMode_ == sdmFull;
      LogLine(std::wstring(L"bCanDelete = ") + YesNo(c.cleanUp));
      c.oldManifestText = c.cleanUp && update::SilentMarkerExists(installFolder_)
                              ? std::string()
                              : previousManifestText_;
      c.fastMode = false;
      c.addOnly = false;
      c.updateMode = mode == core::rmUpdate;
    }
  }
  LogLine(L"Start check thread");
  StopChecker();
  c.Start();
}

// Ends a check that still runs (it ends without a message).
void CLogic::StopChecker() {
  checker_.StopCheck();
  checker_.Stop(INFINITE);
}

void CLogic::OnCheckResult(WPARAM wParam, LPARAM lParam) {
  switch (lParam) {
    case 2:
      LogLine(L"Server info ready");
      manifestDocument_ = reinterpret_cast<const tinyxml2::XMLDocument*>(wParam);
      OnManifestReady();
      return;
    case 0:
    case 1:
      LogLine(lParam == 1 ? L"Finish check thread .. OK, only launcher update"
                          : L"Finish check thread .. OK");
      manifestDocument_ = reinterpret_cast<const tinyxml2::XMLDocument*>(wParam);
      if (!manifestDocument_) {
        ShowMessageBoxById(kInvalidUpdateInformation, kErrorKind, MB_OK, true);
        return;
      }
      launcher_ = update::LauncherInfo();
      launcherUpdateAvailable_ =
          update::ReadLauncherInfo(*manifestDocument_, &launcher_) && lParam == 1;
      OnCheckDone();
      return;
    default:
      LogLine(L"Finish check thread .. Fail");
      ShowMessageBoxById(kInvalidUpdateInformation, kErrorKind, MB_OK, true);
      return;
  }
}

// Both manifests are read: the downloader asks with the client's version,
// the download service opens its pipe, and the external applications are
// chosen before the checker goes on.
void CLogic::OnManifestReady() {
  const tinyxml2::XMLElement* root =
      manifestDocument_ ? manifestDocument_->FirstChildElement() : nullptr;
  const char* version = root ? root->Attribute("clientVersion") : nullptr;
  if (downloader_) downloader_->SetVersionArg(version ? version : "");
  checker_.SetPath(installFolder_ + L"\\addpkg.dat");
  if (runMode_.mode == core::rmDownload) {
    if (!clientPipeOpened_) {
      clientPipeOpened_ = true;
      if (!OpenClientPipe()) return;
    }
    // A task's check waits for the go signal; a download task offers no
    // applications.
    if (manifestDocument_ && !tasks_.empty()) checker_.Go();
    return;
  }
  std::list<update::CCheckerThread::IntAppChange> changes;
  if (runMode_.mode == core::rmUpdate) checker_.GetIntAppChanges(&changes);
  extApps_.clear();
  if (!fast_) checker_.GetExtApps(&extApps_);
  intAppChanges_ = runMode_.mode == core::rmUpdate && !changes.empty();
  // Until the choice pages exist the distributor's preselection stands, as
  // if the player accepted the page unchanged.
  checker_.selectedExtApps.clear();
  for (const update::ExtAppInfo& app : extApps_)
    if (app.sel) checker_.selectedExtApps.insert(app.exec);
  // A first installation checks its folder once the player confirmed it
  // and the installation was made.
  if (runMode_.mode == core::rmInstall && !installBegun_) {
    awaitingInstall_ = true;
    ShowInstallPage();
    return;
  }
  checker_.Go();
}

void CLogic::OnCheckDone() {
  if (intAppChanges_) {
    // The shortcuts of the internal applications follow the release: a
    // portable installation makes its own, a standard one asks the
    // assistant, whose result starts the download.
    if (runMode_.guest) {
      UpdateDesktopIcons(true);
    } else if (RunAssistant(core::eLauncherCmd_IconUpdate)) {
      return;
    }
  }
  processStartDownload();
}

void CLogic::processStartDownload() {
  LogLine(L"processStartDownload();");
  // A download task runs for the client that asked for it: the client is
  // up by design, so the decision between the client and a silent download
  // does not apply (it would always end the launcher before downloading).
  if (config_.installer.silentDownload && runMode_.mode != core::rmDownload && !DecideSilentStart())
    return;

  if (config_.theme.singlePageMode && Dialog()) {
    if (HWND wait = ::GetDlgItem(Dialog(), 12364)) ::ShowWindow(wait, SW_HIDE);
  }
  StartUnpacker();
  const std::wstring tmp = installFolder_ + L"\\tmp";
  MakeFolderPath(tmp);
  const int mode = runMode_.mode;
  if (mode != core::rmDownload) {
    LogLine(L"Remove ext directory");
    const std::wstring ext = installFolder_ + L"\\ext";
    if (ext.size() > 7) RemoveFolderWithContent(ext);
    checker_.WriteAppList(true);
  }
  somePartComplete_ = false;
  if (mode == core::rmInstall || mode == core::rmUpdate || mode == core::rmDownload) {
    if (launcherUpdateAvailable_) {
      queue_.clear();
      QueueLauncher();
    } else {
      PrepareQueue();
    }
  }
  if (!queue_.empty() || somePartComplete_) {
    UpdateProgress(0);
    if (!CheckDiskSpace()) {
      ShowMessageBoxById(22, kErrorKind, MB_OK, true);
      return;
    }
    ShowDownloadPage();
    DownloadNext();
    return;
  }
  processAfterDownload();
}

// Whether this launcher downloads at all when silent downloads are allowed;
// false when the run stops here.
bool CLogic::DecideSilentStart() {
  bool canRun = checker_.canRun && !(startedByClient_ && startedByClientCritical_);
  std::wstring blocker = checker_.runBlocker;
  if (startedByClient_ && !startedByClientCritical_ && checker_.launcherUpdate) {
    LogLine(L"  .. runByClient - new launcher available, exit");
    Quit();
    return false;
  }
  HWND client = FindClientWindow();
  const bool clientRuns = IsClientRunning();
  if (update::SilentMarkerExists(installFolder_)) {
    if (clientRuns && !restart_) {
      if (silentMode_ == sdmFull) silentMode_ = sdmRun;
    } else {
      canRun = false;
      if (restart_) blocker = L"run blocker: [silent restart]";
    }
  }
  LogLine(std::wstring(L"bCanRun = ") + YesNo(canRun) + (canRun ? L"" : L"  .. " + blocker));

  const bool anyClient = config_.debugMode || config_.multiRun || !client;
  switch (silentMode_) {
    case sdmRun:
      if (canRun && !startedByClient_) {
        if (anyClient) {
          PressLaunchButton();
        } else {
          BringToFront(client);
          Quit();
        }
      } else {
        if (!(canRun && client)) NotifyOtherLaunchers(false);
        Quit();
      }
      return false;
    case sdmFull:
      if (canRun) {
        if (!queue_.empty()) {
          SetSilentDownload(true);
          return true;
        }
        update::SaveManifestCopy(installFolder_, manifestText_, log_);
        if (ApplyActions(runMode_.mode == core::rmInstall) || startedByClient_) {
          Quit();
        } else if (anyClient) {
          PressLaunchButton();
        } else {
          BringToFront(client);
          Quit();
        }
        return false;
      }
      if (!clientRuns) return true;
      if (startedByClient_) {
        SetSilentDownload(true);
        return true;
      }
      if (client) BringToFront(client);
      Quit();
      return false;
    default:
      return true;
  }
}

}  // namespace logic
