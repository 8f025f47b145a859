// The checker thread: parses the new and the previous update manifest,
// waits for the user's choice of external applications, checks the
// installed files by size and CRC-32, decides whether the launcher must
// first replace itself, fills the launcher's download queue and cleans the
// installation folder. Each stage is reported to window with
// eWindowsMessage_CheckThreadResult (lParam 0 done, 1 launcher only,
// 2 waiting for the go signal, 3 failure).
#pragma once

#include <windows.h>

#include <atomic>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "core/add_pkg.h"
#include "core/handle.h"
#include "core/thread.h"
#include "update/checker/app_list.h"
#include "update/checker/download_plan.h"
#include "update/manifest/manifest_types.h"

namespace update {

class CCheckerThread : public core::CThread, public core::CAddPkg {
 public:
  CCheckerThread();
  ~CCheckerThread() override;

  void Run() override;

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

 private:
  void Post(WPARAM wParam, LPARAM lParam);
  bool IsStopped() const { return stop_.load(); }
  bool ParseManifests();
  bool WaitForGo();
  bool CheckLauncher();
  void CheckFiles();
  bool FastCheck();
  void FillQueue();

  // Guards event_, appList, the download queue and bytesToDownload.
  std::mutex lock_;
  core::CScopedHandle event_;
  std::atomic<bool> stop_{false};
};

}  // namespace update
