// The checker thread: parses the new and the previous update manifest,
// waits for the user's choice of external applications, checks the
// installed files by size and CRC-32, decides whether the launcher must
// first replace itself, fills the launcher's download queue and cleans the
// installation folder. Each stage is reported to window with
// eWindowsMessage_CheckThreadResult: lParam the CheckStage, wParam the token
// of an owned CheckResult that the receiver takes with TakeResult.
#pragma once

#include <windows.h>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "core/add_pkg.h"
#include "core/handle.h"
#include "core/posted_object.h"
#include "core/thread.h"
#include "update/checker/app_list.h"
#include "update/checker/download_plan.h"
#include "update/checker/file_crc.h"
#include "update/manifest/manifest_types.h"

namespace update {

// What a check reports, in the lParam of eWindowsMessage_CheckThreadResult.
enum CheckStage : int32_t {
  eCheck_Done = 0,          // the download queue is filled (it may be empty)
  eCheck_LauncherOnly = 1,  // only the launcher must be replaced first
  eCheck_AwaitingGo = 2,    // both manifests parsed; the thread waits for Go
  eCheck_Failed = 3,        // invalid new manifest, or no go event
};

// The object each such message carries.
struct CheckResult {
  CheckStage stage = eCheck_Failed;
  // A copy of the parsed new manifest, the receiver's own; null when the
  // new manifest is invalid.
  std::unique_ptr<tinyxml2::XMLDocument> manifest;
};

class CCheckerThread : public core::CThread, public core::CAddPkg {
 public:
  // While the thread waits for Go it looks at its stop flag this often.
  static const DWORD kGoPollMs = 1000;

  CCheckerThread();
  // Stops a running check first (see CThread::StopForDestruction).
  ~CCheckerThread() override;

  void Run() override;
  // Clears the stop flag, then starts the thread.
  bool Start() override;
  // The result that the message with this wParam carries, now the
  // caller's; null when it was taken already or the token is not one.
  std::unique_ptr<CheckResult> TakeResult(WPARAM token);

  // For a download task: only the "add" packs named in packNames count.
  void InitTask(const std::wstring& folder, const std::string& manifestText, HWND targetWindow,
                DownloadQueue* downloadQueue, const std::set<std::wstring>& packNames);
  // Makes a running check end at its next test, without a message.
  void StopCheck();
  // After lParam 2: the external applications the user may choose. The
  // caller fills selectedExtApps and then calls Go.
  void GetExtApps(std::list<ExtAppInfo>* apps);
  // Records of internal applications no longer offered (added false), then
  // offered ones not yet listed (added true), from a fresh applist.dat.
  struct IntAppChange {
    AppListRecord record;
    bool added;
  };
  bool GetIntAppChanges(std::list<IntAppChange>* changes);
  void WriteAppList(bool skipExternal);
  void DeleteAppList();
  // The go signal after lParam 2.
  bool Go();
  // Runs f with the download queue and bytesToDownload guarded.
  template <class F>
  void WithQueue(F f) {
    std::lock_guard<std::mutex> guard(lock_);
    f();
  }

  // Configuration, written before Start.
  std::wstring installDir;
  std::wstring launcherName = L"Launcher.exe";
  std::string language;
  std::string newManifestText;
  std::string oldManifestText;
  HWND window = nullptr;
  DownloadQueue* queue = nullptr;
  bool fastMode = false;
  bool addOnly = false;
  bool updateMode = false;
  bool cleanUp = false;
  int32_t platform;
  std::set<std::wstring> addPackages;
  std::set<std::wstring> selectedExtApps;  // exec values kept selected

  // Results.
  bool canRun = false;
  bool launcherUpdate = false;
  bool modificationChanged = false;
  std::wstring runBlocker;
  tinyxml2::XMLDocument newDocument;
  tinyxml2::XMLDocument oldDocument;
  NewManifest model;
  PreviousManifest previous;
  std::list<MissingFile> missing;
  std::set<std::wstring> downloadPacks;
  std::vector<AppListRecord> appList;

 protected:
  void OnStopSignalled() override { StopCheck(); }

 private:
  // Posts stage with a copy of newDocument (none for a failure).
  void Post(CheckStage stage);
  bool IsStopped() const { return stop_.load() || StopSignalled(); }
  bool ParseManifests();
  bool WaitForGo();
  bool CheckLauncher();
  void CheckFiles();
  void ReadInstalledFiles();
  FileRead ReadInstalled(const std::wstring& name);
  bool FastCheck();
  void FillQueue();

  // Guards event_, appList, the download queue and bytesToDownload.
  std::mutex lock_;
  core::CScopedHandle event_;
  std::atomic<bool> stop_{false};
  // The installed files of the new table as CheckFiles read them, by name,
  // so that FastCheck does not read them a second time. Checker thread only.
  std::map<std::wstring, FileRead> filesRead_;
  // The results on their way to window; one never handled goes with the
  // checker.
  core::CPostedObjects results_;
};

}  // namespace update
