// The update run up to the download: the manifest request and its archive,
// the checker's stages and the decision whether this launcher downloads.
#include "logic/update_run.h"

#include "core/assistant_protocol.h"
#include "core/file.h"
#include "core/text.h"
#include "download/downloader.h"
#include "logic/decisions.h"
#include "logic/messages.h"
#include "skin/localisation/current_language.h"
#include "update/manifest/compressed_manifest.h"
#include "update/manifest/manifest_copy.h"
#include "update/manifest/manifest_model.h"
#include "shell/folder_tree.h"
#include "skin/form/control_ids.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

// The single page's waiting animation, hidden once the download starts.
const DWORD kThreadStopMs = 1000;

const wchar_t* YesNo(bool value) { return value ? L"true" : L"false"; }

}  // namespace

CUpdateRun::CUpdateRun(LaunchContext& context) : context_(context) {}

CUpdateRun::~CUpdateRun() = default;

void CUpdateRun::SetInstallFolder(const std::wstring& folder) {
  // Set before the checker starts or while it waits for the installation.
  checker_.installDir = folder;
  checker_.SetPath(folder + L"\\addpkg.dat");
}

std::list<update::CCheckerThread::IntAppChange> CUpdateRun::IntAppChanges() {
  std::list<update::CCheckerThread::IntAppChange> changes;
  checker_.GetIntAppChanges(&changes);
  return changes;
}

void CUpdateRun::StartUpdate() {
  // The update folder is the installation; a first installation has chosen
  // it by now.
  if (context_.installFolder.empty() && n_.install) n_.install->ChooseInstallFolder(std::wstring());
  updateBase_ = context_.config.updatePath;
  attempts_ = 0;
  stage_ = Stage::kManifestRequested;
  RequestManifest();
}

void CUpdateRun::RequestManifest() {
  if (!n_.requests->RequestManifest(updateBase_ + update::kManifestFileName))
    Log(L"update.rxml request could not be sent");
}

void CUpdateRun::OnUpdateXmlData(const core::CBuffer& response) {
  Log(L"update.rxml Received");
  std::string text;
  if (!update::ExtractManifest(response.Data(), response.Size(), update::kManifestEntryName,
                               &text)) {
    // An archive that cannot be read is not asked for again.
    attempts_ = kGivenUp;
    FailRequest(download::CDownloader::eJob_UpdateXml, 0,
                core::WideToUtf8(skin::GetString(skin::kStrInvalidUpdateInfo)));
    return;
  }
  manifestText_ = text;
  Log(L"--- start Update.xml ---");
  Log(core::Utf8ToWide(manifestText_));
  Log(L"--- end Update.xml ---");
  if (context_.Mode() == core::rmUpdate)
    update::LoadManifestCopy(context_.installFolder, &previousManifestText_, context_.log);
  StartCheck();
}

void CUpdateRun::StartCheck() {
  if (n_.client) n_.client->OnTaskCheckStarted();
  const int mode = context_.Mode();
  const std::wstring& folder = context_.installFolder;
  update::CCheckerThread& c = checker_;
  std::string saved;
  const bool fastMode = mode != core::rmDownload && context_.flags.fast &&
                        update::LoadManifestCopy(folder, &saved, nullptr) && !saved.empty();
  HWND window = n_.view->Window();
  c.installDir = folder;
  c.launcherName = L"Launcher.exe";
  c.window = window;
  c.queue = &queue_;
  c.newManifestText = manifestText_;
  c.language = context_.languageCode;
  c.canRun = false;
  c.launcherUpdate = false;
  if (fastMode) {
    Log(L"Init check thread (fast mode)");
    c.oldManifestText = previousManifestText_.empty() ? saved : previousManifestText_;
    c.fastMode = true;
    c.addOnly = false;
    c.updateMode = true;
    c.cleanUp = false;
  } else {
    Log(L"Init check thread");
    const std::set<std::wstring>* task = n_.client ? n_.client->FrontTaskNames() : nullptr;
    if (mode == core::rmDownload && !task) {
      Log(L"Wait task for download");
      OnManifestReady();
      return;
    }
    if (mode == core::rmDownload) {
      c.InitTask(folder, manifestText_, window, &queue_, *task);
    } else {
      c.cleanUp = !n_.client->IsClientRunning() && n_.client->SilentMode() == sdmFull;
      Log(std::wstring(L"bCanDelete = ") + YesNo(c.cleanUp));
      c.oldManifestText = c.cleanUp && update::SilentMarkerExists(folder) ? std::string()
                                                                          : previousManifestText_;
      c.fastMode = false;
      c.addOnly = false;
      c.updateMode = mode == core::rmUpdate;
    }
  }
  Log(L"Start check thread");
  if (!StopChecker()) {
    n_.view->ShowMessageBoxById(skin::kStrInvalidUpdateInfo, kBoxQuit, MB_OK, false);
    return;
  }
  c.Start();
}

// Ends a check that still runs (it ends without a message). False when it
// did not end in time: no second check may start beside it.
bool CUpdateRun::StopChecker() {
  checker_.StopCheck();
  if (checker_.Stop(kThreadStopMs)) return true;
  Log(L"The previous check did not end within " + std::to_wstring(kThreadStopMs) + L" ms");
  return false;
}

void CUpdateRun::OnCheckResult(WPARAM wParam, LPARAM lParam) {
  std::unique_ptr<update::CheckResult> result = checker_.TakeResult(wParam);
  if (!result) return;  // a message of an earlier check, already answered
  switch (lParam) {
    case 2:
      Log(L"Server info ready");
      manifestDocument_ = std::move(result->manifest);
      OnManifestReady();
      return;
    case 0:
    case 1:
      Log(lParam == 1 ? L"Finish check thread .. OK, only launcher update"
                      : L"Finish check thread .. OK");
      manifestDocument_ = std::move(result->manifest);
      if (!manifestDocument_) {
        n_.view->ShowMessageBoxById(skin::kStrInvalidUpdateInfo, kBoxQuit, MB_OK, false);
        return;
      }
      launcher_ = update::LauncherInfo();
      launcherUpdateAvailable_ =
          update::ReadLauncherInfo(*manifestDocument_, &launcher_) && lParam == 1;
      OnCheckDone();
      return;
    default:
      Log(L"Finish check thread .. Fail");
      n_.view->ShowMessageBoxById(skin::kStrInvalidUpdateInfo, kBoxQuit, MB_OK, false);
      return;
  }
}

// Both manifests are read: the downloader asks with the client's version,
// the download service opens its pipe, and the external applications are
// chosen before the checker goes on.
void CUpdateRun::OnManifestReady() {
  const tinyxml2::XMLElement* root =
      manifestDocument_ ? manifestDocument_->FirstChildElement() : nullptr;
  const char* version = root ? root->Attribute("clientVersion") : nullptr;
  n_.requests->SetVersionArg(version ? version : "");
  checker_.SetPath(context_.InFolder(L"addpkg.dat"));
  const int mode = context_.Mode();
  if (mode == core::rmDownload) {
    if (!n_.client->OpenServiceOnce()) return;
    // A task's check waits for the go signal; a download task offers no
    // applications.
    if (manifestDocument_ && n_.client->FrontTaskNames()) checker_.Go();
    return;
  }
  std::list<update::CCheckerThread::IntAppChange> changes;
  if (mode == core::rmUpdate) checker_.GetIntAppChanges(&changes);
  extApps_.clear();
  if (!context_.flags.fast) checker_.GetExtApps(&extApps_);
  intAppChanges_ = mode == core::rmUpdate && !changes.empty();
  // A first installation checks its folder once the player confirmed it
  // and the installation was made; an update once the applications were
  // chosen. The pages present the choices.
  if (mode == core::rmInstall && n_.install->InstallBegun()) {
    TakeExtAppChoices();
    checker_.Go();
    return;
  }
  stage_ = Stage::kAwaitingInstall;
  if (mode == core::rmInstall) n_.install->ShowInstallPage();
  n_.view->BeginChoicePages(extApps_, intAppChanges_);
}

// The applications the player kept selected are installed and started.
void CUpdateRun::TakeExtAppChoices() {
  const std::vector<update::ExtAppInfo>& chosen = n_.view->OfferedExtApps();
  checker_.selectedExtApps.clear();
  for (update::ExtAppInfo& app : extApps_) {
    for (const update::ExtAppInfo& choice : chosen)
      if (choice.exec == app.exec) app.sel = choice.sel;
    if (app.sel) checker_.selectedExtApps.insert(app.exec);
  }
}

// The manifest may already wait in the checker (single-page theme), be on
// its way, or not be asked for yet (the multi-page pages come first).
void CUpdateRun::ContinueAfterInstall() {
  if (stage_ == Stage::kAwaitingInstall) {
    stage_ = Stage::kManifestRequested;
    TakeExtAppChoices();
    checker_.Go();
  } else if (stage_ == Stage::kIdle) {
    StartUpdate();
  }
}

void CUpdateRun::OnCheckDone() {
  if (intAppChanges_) {
    // The shortcuts of the internal applications follow the release: a
    // portable installation makes its own, a standard one asks the
    // assistant, whose result starts the download.
    if (context_.runMode.guest) {
      n_.install->UpdateDesktopIcons(true);
    } else if (n_.assistant->RunAssistant(core::eLauncherCmd_IconUpdate)) {
      return;
    }
  }
  StartDownload();
}

void CUpdateRun::StartDownload() {
  Log(L"processStartDownload();");
  // A download task runs for the client that asked for it: the client is
  // up by design, so the decision between the client and a silent download
  // does not apply (it would always end the launcher before downloading).
  const int mode = context_.Mode();
  if (context_.config.installer.silentDownload && mode != core::rmDownload && !DecideSilentStart())
    return;

  if (context_.SinglePage()) n_.view->ShowControl(skin::kCtlSingleInstallSpriteRangeWait, false);
  StartUnpacker();
  core::CreateFolders(context_.InFolder(L"tmp"));
  if (mode != core::rmDownload) {
    Log(L"Remove ext directory");
    const std::wstring ext = context_.InFolder(L"ext");
    if (ext.size() > 7) shell::RemoveFolderTree(ext);
    checker_.WriteAppList(true);
  }
  somePartComplete_ = false;
  if (mode == core::rmInstall || mode == core::rmUpdate || mode == core::rmDownload) {
    if (launcherUpdateAvailable_) queue_.clear();
    if (!(launcherUpdateAvailable_ ? QueueLauncher() : PrepareQueue())) return;
  }
  if (!queue_.empty() || somePartComplete_) {
    stage_ = Stage::kDownloading;
    RestartRate();
    UpdateProgress(0);
    if (!CheckDiskSpace()) {
      n_.view->ShowMessageBoxById(skin::kStrInsufficientDiskSpace, kBoxInstallFolder, MB_OK, true);
      return;
    }
    n_.view->ShowDownloadPage();
    DownloadNext();
    return;
  }
  AfterDownload();
}

// Whether this launcher downloads at all when silent downloads are allowed;
// false when the run stops here.
bool CUpdateRun::DecideSilentStart() {
  IClientControl& client = *n_.client;
  const StartupFlags& flags = context_.flags;
  const HWND window = client.FindClientWindow();
  SilentStartFacts facts;
  facts.mode = client.SilentMode();
  facts.checkerCanRun = checker_.canRun;
  facts.startedByClient = flags.startedByClient;
  facts.startedByClientCritical = flags.startedByClientCritical;
  facts.launcherUpdate = checker_.launcherUpdate;
  facts.clientWindow = window != nullptr;
  facts.clientRuns = client.IsClientRunning();
  facts.silentMarker = update::SilentMarkerExists(context_.installFolder);
  facts.restart = flags.restart;
  facts.anyClient = context_.config.debugMode || context_.config.multiRun || !window;
  facts.queueEmpty = queue_.empty();
  const SilentStartDecision d = logic::DecideSilentStart(facts);
  client.SetSilentMode(d.mode);
  if (d.action == SilentStart::kQuitForNewLauncher) {
    Log(L"  .. runByClient - new launcher available, exit");
    n_.launcher->Quit();
    return false;
  }
  const std::wstring blocker =
      d.silentRestartBlocks ? L"run blocker: [silent restart]" : checker_.runBlocker;
  Log(std::wstring(L"bCanRun = ") + YesNo(d.canRun) + (d.canRun ? L"" : L"  .. " + blocker));
  switch (d.action) {
    case SilentStart::kDownload:
      return true;
    case SilentStart::kDownloadSilently:
      client.SetSilentDownload(true);
      return true;
    case SilentStart::kLaunch:
      Launch();
      return false;
    case SilentStart::kNotifyAndQuit:
      client.NotifyOtherLaunchers(false);
      n_.launcher->Quit();
      return false;
    case SilentStart::kFinishNow:
      FinishWithoutDownload();
      return false;
    case SilentStart::kFrontAndQuit:
      if (window) client.BringToFront(window);
      n_.launcher->Quit();
      return false;
    default:
      n_.launcher->Quit();
      return false;
  }
}

// Nothing to download: the release is recorded and the client starts (or
// the running one comes to the front). Part files an interrupted run left
// in "tmp" are of no use any more, as every file matches the release.
void CUpdateRun::FinishWithoutDownload() {
  update::SaveManifestCopy(context_.installFolder, manifestText_, context_.log);
  RemoveTmp();
  const bool exit = n_.actions->ApplyActions(context_.Mode() == core::rmInstall);
  if (exit || context_.flags.startedByClient) {
    n_.launcher->Quit();
    return;
  }
  HWND window = n_.client->FindClientWindow();
  if (context_.config.debugMode || context_.config.multiRun || !window) {
    Launch();
  } else {
    n_.client->BringToFront(window);
    n_.launcher->Quit();
  }
}

// The checker ends at its next test; the unpacker writes its pending blocks
// to their part files first, so a later run resumes there.
void CUpdateRun::StopThreads() {
  checker_.StopCheck();
  if (!checker_.Stop(kThreadStopMs)) Log(L"The checker did not end in time");
  unpacker_.StopUnpack();
  if (!unpacker_.Stop(kThreadStopMs)) Log(L"The unpacker did not end in time");
}

}  // namespace logic
