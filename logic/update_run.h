// The update run: the manifest and its check, the download queue with its
// part files in "tmp", ranged downloads whose blocks go to the unpacker,
// verification, retries, the end of the run and the launcher's own
// replacement through "Launcher.tmp.exe".
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "logic/download_rate.h"
#include "logic/flow_interfaces.h"
#include "logic/launch_context.h"
#include "update/checker/checker_thread.h"
#include "update/checker/download_item.h"
#include "update/manifest/manifest_types.h"
#include "update/unpacker/unpacker_thread.h"

namespace logic {

// The flows the update run hands over to; all outlive it.
struct UpdateRunNeighbours {
  ILauncherControl* launcher = nullptr;
  ILauncherView* view = nullptr;
  IUpdateRequests* requests = nullptr;
  IClientControl* client = nullptr;
  IInstallControl* install = nullptr;
  IAssistantRunner* assistant = nullptr;
  IActions* actions = nullptr;
  IServerChanges* changes = nullptr;
};

class CUpdateRun : public IUpdateDownloadNotify, public IUpdateControl {
 public:
  explicit CUpdateRun(LaunchContext& context);
  ~CUpdateRun() override;
  CUpdateRun(const CUpdateRun&) = delete;
  CUpdateRun& operator=(const CUpdateRun&) = delete;

  void SetNeighbours(const UpdateRunNeighbours& neighbours) { n_ = neighbours; }

  // Once per process, before the first work starts: true when this
  // launcher must not go on (it was the temporary copy, which handed over
  // to the new "Launcher.exe", or failed to).
  bool ReplaceLauncherIfNeeded();

  // The dialog's messages from the checker and the unpacker.
  void OnCheckResult(WPARAM wParam, LPARAM lParam);
  void OnUnpackResult(LPARAM result);
  void OnUnpackProgress(uint32_t unpackedBytes) { UpdateProgress(unpackedBytes); }
  // The retry timers of the licence, the manifest and the file download.
  void OnRetryTimer(UINT_PTR id);
  // The replacement's timers: one more try of the copy or the deletion.
  void OnReplaceTimer(UINT_PTR id);
  // The refresh of the download speed while it shows.
  void OnRateTimer();
  // Stops the checker and the unpacker (which writes its pending blocks to
  // their part files first), 1000 ms each.
  void StopThreads();
  // At the exit: a "Launcher.tmp.exe" that the timer could not delete yet
  // is deleted once its process ended (waited for up to 5000 ms).
  void FinishReplacement();

  // IUpdateControl
  void StartUpdate() override;
  bool UpdateStarted() const override { return stage_ != Stage::kIdle; }
  void StartCheck() override;
  void ContinueAfterInstall() override;
  void StartDownload() override;
  void RequestUnpackFinish(bool silentFinished) override;
  void ResumeDownload() override;
  bool LauncherReplaced() const override { return launcherReplaced_; }
  void SetInstallFolder(const std::wstring& folder) override;
  std::list<update::CCheckerThread::IntAppChange> IntAppChanges() override;
  void RetryRequest(int kind) override;

  // IUpdateDownloadNotify
  void OnUpdateXmlData(const core::CBuffer& response) override;
  void OnUpdateBlock(core::CBuffer& block) override;
  void OnUpdatePart(const core::CBuffer& response, bool failed) override;
  void OnUpdateProgress(uint32_t bytes, int flag) override;
  void OnUpdateFailed(int32_t job, uint32_t errorCode, int32_t status, const std::wstring& text,
                      const std::wstring& description) override;

  // For tests and the page: the queue, the attempts of the current request.
  const update::DownloadQueue& Queue() const { return queue_; }
  int32_t Attempts() const { return attempts_; }
  // The part file of an item in "tmp": its expected CRC and size (or, for
  // the launcher, its version and size) in the name. Empty when the path
  // would not fit a file name.
  std::wstring PartFileName(const update::DownloadItem& item) const;

 private:
  enum class Stage {
    kIdle,               // nothing asked for yet
    kManifestRequested,  // the manifest is on its way or being checked
    kAwaitingInstall,    // the check waits until the installation is made
    kDownloading,        // items are being downloaded and unpacked
  };

  // The manifest and the checker's stages.
  void OnManifestReady();
  void TakeExtAppChoices();
  void OnCheckDone();
  bool StopChecker();
  void RequestManifest();
  // The download.
  bool DecideSilentStart();
  void FinishWithoutDownload();
  void StartUnpacker();
  // False when the run stopped (the box is shown).
  bool PrepareQueue();
  bool QueueLauncher();
  bool PartFileMissing(const update::DownloadItem& item);
  bool CheckDiskSpace();
  void DownloadNext();
  uint32_t PartBytes(const std::wstring& part, uint32_t* crc);
  void LogTask(update::DownloadItem& item, const std::wstring& part, bool fromTmp, bool warning);
  void DiscardPart(update::DownloadItem& item, const std::wstring& part);
  void AddUpdateBytes(update::DownloadItem& item, std::unique_ptr<core::CBuffer> bytes);
  void ItemDone();
  bool PackItemDone(update::DownloadItem& item, const std::wstring& part);
  bool LauncherItemDone(update::DownloadItem& item, const std::wstring& part);
  void UpdateProgress(uint32_t unpackedBytes);
  // The speed and the time left under the download line; false while the
  // rate is not known yet.
  bool AppendRate(std::wstring* text);
  void KeepRateCurrent(bool shown);
  // A new estimate of the speed, for a download that starts, resumes or
  // is tried again.
  void RestartRate();
  // Retries.
  bool RetryLicense();
  bool RetryFile();
  bool RetryManifest();
  void CountFailure(uint32_t errorCode, int32_t status);
  // A request that failed here, before or after the downloader.
  void FailRequest(int32_t job, uint32_t errorCode, const std::string& answer);
  void ReportUnexpectedAnswer();
  void ShowAttempt();
  void GiveUp(int kind);
  // The end of the run.
  void AfterDownload();
  // The saved manifest, the actions and the start of what comes next.
  void FinishRun(int mode, bool fast);
  void RemoveTmp();
  void RunExternalApplications();
  void Launch();
  bool ReplaceLoader();
  void StartReplacedLauncher();
  void Log(const std::wstring& text, bool newLine = true) const { context_.Log(text, newLine); }

  // Attempts of a request that is not tried again.
  static constexpr int32_t kGivenUp = 6;

  LaunchContext& context_;
  UpdateRunNeighbours n_;
  Stage stage_ = Stage::kIdle;
  update::CCheckerThread checker_;
  update::CUnpackerThread unpacker_;
  update::DownloadQueue queue_;
  std::string manifestText_;
  std::string previousManifestText_;
  std::string updateBase_;  // the update path on the server
  std::unique_ptr<tinyxml2::XMLDocument> manifestDocument_;  // the checker's copy
  update::LauncherInfo launcher_;
  std::list<update::ExtAppInfo> extApps_;  // offered, with the choices in sel
  bool launcherUpdateAvailable_ = false;
  bool launcherReplaced_ = false;
  bool intAppChanges_ = false;
  int replaceTries_ = 0;  // of the copy or the deletion on its timer
  // The launcher's own replacement, looked at once per process.
  enum class Replacement { kUnchecked, kChecked, kDeletePending };
  Replacement replacement_ = Replacement::kUnchecked;
  bool somePartComplete_ = false;  // a part file in "tmp" was complete
  bool unpackFinishRequested_ = false;
  uint64_t bytesPresent_ = 0;
  uint64_t bytesPresentAtStart_ = 0;
  uint64_t bytesToUnpack_ = 0;
  uint32_t unpackedKB_ = 0;
  CDownloadRate rate_;  // of bytesPresent_ while downloading
  bool rateShown_ = false;  // and its refresh timer runs
  int32_t attempts_ = 0;
  // The current range: bytes received so far, and whether the unpacker
  // refused one of its blocks.
  uint32_t rangeBytes_ = 0;
  bool rangeRefused_ = false;
  std::wstring lastErrorText_;
};

}  // namespace logic
