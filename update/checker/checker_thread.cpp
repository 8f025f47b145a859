/*
 * Runs the update check on its own thread. The owner calls InitTask and Start. Run parses the old
 * and new manifests, posts eCheck_AwaitingGo and waits until Go or StopCheck sets the event. It
 * then checks the launcher and installed files, cleans the folder and posts the outcome. Results
 * reach the owner's window as owned CheckResult objects that TakeResult hands back by token. lock_
 * guards event_ and appList, and stop_ is the flag handed to parsing and clean-up and tested
 * during the file checks.
 */
#include "update/checker/checker_thread.h"

#include "core/messages.h"
#include "update/checker/clean_up.h"
#include "update/manifest/manifest_model.h"
#include "update/manifest/manifest_parse.h"

namespace update {
namespace {

// Relative, lower-cased paths as the clean-up compares them; folders end
// in a backslash.
const wchar_t* const kLauncherOwnFiles[] = {
    L"tmp\\",     L"update.xml", L"silent.dat",  L"cud.dat",     L"cif.dat",
    L"guest.dat", L"addpkg.dat", L"applist.dat", L"changes.dat", L"launcher.tmp.exe"};

}  // namespace

CCheckerThread::CCheckerThread() : core::CThread("checker"), platform(SystemPlatform()) {}

CCheckerThread::~CCheckerThread() { StopForDestruction(); }

bool CCheckerThread::Start() {
  // Cleared here rather than in Run: a stop asked right after Start holds.
  stop_ = false;
  return core::CThread::Start();
}

std::unique_ptr<CheckResult> CCheckerThread::TakeResult(WPARAM token) {
  return results_.TakeOwned<CheckResult>(static_cast<LPARAM>(token));
}

void CCheckerThread::InitTask(const std::wstring& folder, const std::string& manifestText,
                              HWND targetWindow, DownloadQueue* downloadQueue,
                              const std::set<std::wstring>& packNames) {
  installDir = folder;
  newManifestText = manifestText;
  window = targetWindow;
  queue = downloadQueue;
  addPackages = packNames;
  // Each new task starts with fastMode false and addOnly true, and the model, missing files and
  // planned packs are cleared.
  fastMode = false;
  addOnly = true;
  stop_ = false;
  canRun = false;
  launcherUpdate = false;
  model = NewManifest();
  missing.clear();
  downloadPacks.clear();
}

void CCheckerThread::StopCheck() {
  std::lock_guard<std::mutex> guard(lock_);
  stop_ = true;
  if (event_.IsValid()) {
    // Setting the event releases WaitForGo. Closing it at once under the lock makes a later Go
    // return false.
    SetEvent(event_.Get());
    event_.Close();
  }
}

bool CCheckerThread::Go() {
  std::lock_guard<std::mutex> guard(lock_);
  return event_.IsValid() && SetEvent(event_.Get());
}

void CCheckerThread::GetExtApps(std::list<ExtAppInfo>* apps) {
  std::lock_guard<std::mutex> guard(lock_);
  apps->clear();
  for (const ExtAppInfo& app : model.extApps)
    if (!FindApp(appList, app.exec)) apps->push_back(app);
}

bool CCheckerThread::GetIntAppChanges(std::list<IntAppChange>* changes) {
  std::lock_guard<std::mutex> guard(lock_);
  LoadAppList(installDir, &appList);
  changes->clear();
  for (const AppListRecord& record : appList) {
    if (record.name[0] == 0) continue;
    bool offered = false;
    // An internal record the manifest no longer offers is reported with false; offered
    // applications not yet listed are reported below with true.
    for (const IntAppInfo& app : model.intApps) offered = offered || app.exec == RecordExec(record);
    if (!offered) changes->push_back({record, false});
  }
  for (const IntAppInfo& app : model.intApps)
    if (!FindApp(appList, app.exec)) changes->push_back({MakeAppListRecord(app.name, app.exec), true});
  return !changes->empty();
}

void CCheckerThread::WriteAppList(bool skipExternal) {
  update::WriteAppList(installDir, &appList, model.extApps, model.intApps, skipExternal);
}

void CCheckerThread::DeleteAppList() { update::DeleteAppList(installDir); }

void CCheckerThread::Post(CheckStage stage) {
  auto result = std::make_unique<CheckResult>();
  result->stage = stage;
  // A failed stage carries no manifest. The others carry a deep copy of the new document, which
  // the receiver owns apart from the thread.
  if (stage != eCheck_Failed) {
    result->manifest = std::make_unique<tinyxml2::XMLDocument>();
    newDocument.DeepCopy(result->manifest.get());
  }
  results_.PostOwnedWithCode(window, core::eWindowsMessage_CheckThreadResult, stage,
                             std::move(result));
}

bool CCheckerThread::ParseManifests() {
  ManifestOptions options;
  options.platform = platform;
  options.addPackages = addPackages;
  options.addOnly = addOnly;
  options.language = language;
  options.stop = &stop_;
  oldDocument.Clear();
  previous = PreviousManifest();
  // An empty old manifest text counts as parsed.
  const bool oldParsed = oldManifestText.empty() || ParseManifestText(oldManifestText, &oldDocument);
  if (!oldParsed || !BuildPreviousModel(oldDocument, options, &previous)) {
    // A previous manifest that fails to parse or build turns fast mode off, since fast mode
    // compares against it.
    fastMode = false;
    previous.oldFiles.clear();  // a refused table is never used
  }
  model = NewManifest();
  newDocument.Clear();
  // Only the new manifest decides whether parsing failed.
  return ParseManifestText(newManifestText, &newDocument) &&
         BuildNewModel(newDocument, options, &model);
}

bool CCheckerThread::WaitForGo() {
  // A copy of the handle to wait on: StopCheck closes event_ under the lock.
  core::CScopedHandle wait;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Manual-reset and unsignalled, so once Go or StopCheck sets it, it stays set.
    event_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE copy = nullptr;
    // The duplicate stays valid even if StopCheck closes event_ while this thread waits.
    if (event_.IsValid() && DuplicateHandle(GetCurrentProcess(), event_.Get(), GetCurrentProcess(),
                                            &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
      wait.Reset(copy);
  }
  if (!wait.IsValid()) {
    Post(eCheck_Failed);
    return false;
  }
  Post(eCheck_AwaitingGo);
  // The player may take as long as they like; only the stop ends the wait
  // otherwise.
  DWORD result;
  // Waits in kGoPollMs slices so a stop is noticed even if the event is never set.
  while ((result = WaitForSingleObject(wait.Get(), kGoPollMs)) == WAIT_TIMEOUT && !IsStopped()) {
  }
  if (result == WAIT_FAILED) {
    Post(eCheck_Failed);
    return false;
  }
  // StopCheck also sets the event, so the stop flag decides whether to go on.
  return !IsStopped();
}

void CCheckerThread::Run() {
  // When the check may remove files, the extra packages come from the folder's addpkg.dat instead
  // of the names given to InitTask.
  if (updateMode && !addOnly) {
    SetPath(installDir + L"\\addpkg.dat");
    Load();
    addPackages = Names();
  }
  if (!ParseManifests()) {
    Post(eCheck_Failed);
    return;
  }
  if (IsStopped() || !WaitForGo()) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Read under the lock because GetExtApps and GetIntAppChanges use appList from other threads.
    LoadAppList(installDir, &appList);
  }
  launcherUpdate = CheckLauncher();
  // An add-only check carries on past a launcher update; otherwise only the launcher is updated.
  if (launcherUpdate && !addOnly) {
    runBlocker = L"run blocker: [new launcher available]";
    Post(eCheck_LauncherOnly);
    return;
  }
  model.ignorePaths.insert(LowerPath(launcherName));
  // The launcher's own files are never the release's to remove: the saved
  // manifest, the part files of an interrupted or silent download, the
  // portable mark, the record of the post-update actions applied and the
  // other state files beside the launcher.
  for (const wchar_t* own : kLauncherOwnFiles) model.ignorePaths.insert(own);
  CheckFiles();
  // Clean-up is skipped in fast mode, when disabled, or after a stop.
  if (!fastMode && cleanUp && !IsStopped()) {
    std::set<std::wstring> replaced;
    // Files about to be downloaded again are passed as replaced.
    for (const MissingFile& file : missing) replaced.insert(file.path);
    CleanUpRules rules;
    rules.ignorePaths = &model.ignorePaths;
    rules.ignoreMasks = &model.ignoreMasks;
    rules.replaced = &replaced;
    rules.stop = &stop_;
    // A runnable install is cleaned against the previous table, otherwise against the new one, and
    // not at all when adding only.
    rules.table = canRun ? &previous.oldFiles : (addOnly ? nullptr : &model.newFiles);
    if (rules.table) CleanUpFolder(installDir, rules);
  }
  Post(eCheck_Done);
  // Sets the stop flag and closes the event once the outcome is posted.
  StopCheck();
}

}  // namespace update
