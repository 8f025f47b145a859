// The one object that owns the launcher's work for the life of the process.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/add_pkg.h"
#include "core/config/launcher_config.h"
#include "core/handle.h"
#include "core/log/launcher_log.h"
#include "core/os_description.h"
#include "core/run_command.h"
#include "core/run_mode.h"
#include "download/downloader.h"
#include "download/downloader_notify.h"
#include "download/url_selector.h"
#include "logic/assistant_client.h"
#include "logic/uninstaller_thread.h"
#include "net/net_transport.h"
#include "skin/localisation/languages.h"
#include "skin/localisation/private_fonts.h"
#include "skin/form/skin_dialog.h"
#include "skin/skin_form_notify.h"
#include "update/checker/checker_thread.h"
#include "update/checker/download_item.h"
#include "update/manifest/manifest_types.h"
#include "update/unpacker/unpacker_thread.h"

namespace logic {

// Silent-download modes.
enum SilentDownloadMode { sdmRun = 0, sdmFull = 1, sdmExit = 2 };

// A download task of the game client (run mode rmDownload): its request id,
// the text it sent and the pack names still to load.
struct DownloadTask {
  uint32_t id = 0;
  std::wstring text;
  std::set<std::wstring> names;
};

class CLogic : public download::IDownloaderNotify, public skin::ISkinFormNotify {
 public:
  CLogic() = default;
  ~CLogic() override = default;
  CLogic(const CLogic&) = delete;
  CLogic& operator=(const CLogic&) = delete;

  // The embedded configuration, its languages and the theme file.
  virtual bool preinit();
  // The run command and its argument, the keys, the runtime check, the run
  // mode, the language and, for the modes that download, the server. Throws
  // the text of a missing key or of a failed server selection; false for an
  // unknown run mode or when no language can be chosen.
  virtual bool init(int rc, const std::wstring& rcArgument);
  // The dialog and its message loop, until the launcher ends. Throws
  // "Unable to create dialog" and "Check skin controls failed".
  virtual bool run();
  // Stops the workers and the network with their time limits, releases the
  // fonts and the languages.
  virtual void uninit();

  // Starts what the run mode needs: the network and its first job.
  bool StartWork();
  // Every message of the dialog from WM_USER + 1300 on.
  LRESULT OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The retry timers 2222 to 2225 (one-shot); false for other ids.
  bool OnTimer(UINT_PTR id);
  // Ends the launcher from any state: the message loop stops.
  void Quit();

  // IDownloaderNotify
  void OnCudData(const core::CBuffer& response) override;
  void OnKbProgress(uint32_t received, uint32_t size) override;
  void OnKbData(const core::CBuffer& response) override;
  void OnLicenseData(const core::CBuffer& response) override;
  void OnUpdateXmlData(const core::CBuffer& response) override;
  void OnUpdateBlock(const core::CBuffer& block) override;
  void OnUpdatePart(const core::CBuffer& response, bool failed) override;
  void ItemDone() override;
  void OnUpdateProgress(uint32_t bytes, int flag) override;
  void OnJob6Done() override;
  void OnDownloadFailed(int32_t job, uint32_t errorCode, int32_t status,
                        const std::string& answer) override;

  // ISkinFormNotify
  void OnBtnClicked(int controlId) override;
  void OnCBNSelChange(WPARAM command) override;

  bool LogLauncherEnabled() const { return config_.logLauncher; }
  const core::CLauncherConfig& Config() const { return config_; }
  const skin::CLanguages& Languages() const { return languages_; }
  void SetLog(core::CLogImplW* log) {
    log_ = log;
    assistant_.SetLog(log);
  }
  core::CLogImplW* Log() const { return log_; }

  // Start-up values copied in by the entry before init.
  void SetUninstallPath(const std::wstring& path) { uninstallPath_ = path; }
  void SetFast(bool fast) { fast_ = fast; }
  void SetStartedByClient(bool value) { startedByClient_ = value; }
  void SetStartedByClientCritical(bool value) { startedByClientCritical_ = value; }
  void SetRestart(bool value) { restart_ = value; }
  void SetAuto(bool value) { auto_ = value; }

  // The uninstaller's single-instance mutex.
  core::CScopedHandle& UninstallerMutex() { return uninstallerMutex_; }

  void DecideRunMode(int rc, const std::wstring& rcArgument);
  int RunModeValue() const { return runMode_.mode; }
  bool Guest() const { return runMode_.guest; }
  bool UsesNetwork() const { return runMode_.usesNetwork; }
  bool StartedByClient() const { return startedByClient_; }
  HWND Dialog() const { return dialog_.Window(); }

 protected:
  // The registered installation folders (the ten slots of the registry,
  // empty ones included); none when the product has no slots.
  virtual std::vector<std::wstring> RegisteredFolders() const;

  // Writes a line when there is a log.
  void LogLine(const std::wstring& text, bool newLine = true) const;
  void LogBlankLine() const;

 private:
  // init
  void TakeRunArgument(int rc, const std::wstring& rcArgument);
  void CheckRuntime();
  // run
  bool WaitForClientsToClose();
  std::wstring DialogCaption() const;
  void CreateDialogWindow();
  void RunMessageLoop();
  bool OnLoopMessage(const MSG& message);
  void SetCaption(const std::wstring& caption);
  // Messages
  void OnExitRequest(WPARAM reason);
  static LRESULT DialogMessage(void* context, UINT message, WPARAM wParam, LPARAM lParam);
  static bool DialogTimer(void* context, UINT_PTR id);
  // Quit and uninit
  void DeleteAssistantCopy();
  // The elevated assistant: started for one command, its two messages.
  bool RunAssistant(uint32_t command);
  AssistantInputs AssistantInputsNow();
  void OnAssistantInitResult(WPARAM wParam, LPARAM lParam);
  void OnAssistantWorkResult(WPARAM wParam, LPARAM lParam);
  void OnAssistantCommandDone(uint32_t command, uint32_t error);

  // The client update data: the server URLs and the selected one, kept in
  // "CUD.dat" in the installation folder.
  bool InitClientUpdateData();
  bool SelectServerUrl();
  std::string ClientUpdateProduct() const;
  void StoreClientUpdateData();
  static void CudLog(void* logic, const std::string& text, bool endOfLine);

  // The network transport and the downloader: started once by StartWork,
  // stopped by uninit with their time limits.
  bool StartNetwork();
  void StopNetwork();
  void OnDownloadComplete(LPARAM request);
  void OnDownloadProgress(WPARAM kind, LPARAM value);

  // What the flows of the other parts of the launcher do; each writes one
  // line and gives the result that lets the caller go on until it is built.
  bool TryMigration();
  bool IsClientRunning();
  SilentDownloadMode DecideSilentDownloadMode();
  HWND FindClientWindow();
  void BringToFront(HWND window);
  bool CheckSkinControls();
  void PrepareDialogControls();
  bool ChooseInstallFolder(const std::wstring& folder);
  void ShowWaitingPage(int kind);
  void ShowStep(int step);
  void SetTaskbarIdentity();
  void SetSilentDownload(bool silent);
  void ShowRuntimeMissingBox();
  bool CheckRights();
  bool ReplaceLauncherIfNeeded();
  bool StartTemporaryUninstaller();
  void StartRenaming();
  void DownloadRuntimeUpdate();
  void StartUpdate();
  void DownloadLicense();
  void ShowMessageBoxById(int stringId, int kind, int buttons, bool errorStyle);
  void ResumeDownload();
  void ShowLauncherWindow(bool show);
  void ShowTrayIcon(bool show);
  void ShowTrayBalloon(bool show);
  void SaveInstallerState();
  void StopUninstallerThread();
  void StopUpdateThreads();
  void Placeholder(const std::wstring& what) const;

  // Uninstallation.
  // The user confirmed: other launchers of the installation are ended, then
  // the assistant (standard) or the uninstaller thread (portable) removes it.
  void ProcessUninstall();
  // The final page with "Uninstall completed." or "... with errors.".
  void OnUninstallFinished(bool success);
  void OnUninstallThreadResult(LPARAM failed);
  void OnUninstallProgress(int percent);
  // The uninstaller page's buttons; false for other ids. Until the page
  // wiring exists, the only route from the confirm button to the flow.
  bool OnUninstallButton(int controlId);
  void AddUninstallResult(int stringId);
  bool CopyTemporaryUninstaller(std::wstring* copy, std::wstring* placeholder);
  std::wstring TemporaryUninstallerArguments() const;
  // A temporary uninstaller at its end: its placeholder file goes, the
  // running copy is registered for deletion at the next start of Windows.
  void RemoveTemporaryUninstallerCopy();
  CUninstallerThread uninstaller_;
  bool uninstallStarted_ = false;

  // Client launch, silent download and tray
  // The client's command line: installation folder, command, server, the
  // taskbar identity, the distributor's slots.
  std::wstring ClientCommandLine() const;
  // Starts the client on the start thread (which watches for its event), or
  // brings a running client of this brand to the front.
  bool RunClient();
  static BOOL CALLBACK OnEnumClientWindow(HWND window, LPARAM context);
  bool KillProcessesByPath(const std::wstring& path);
  // Starts installFolder\fileName with " /restart" and quits; false (with
  // the message box) when it cannot start.
  bool RestartLauncher(const std::wstring& fileName);
  void QueryOtherLauncher(HWND window);
  void AnswerSilentDownload();
  // Without show: silent launchers of this executable come back to the
  // front; with show: the launchers of the installation are shown, then
  // ended. False when one of them could not be ended.
  bool NotifyOtherLaunchers(bool show);
  void OnClientStartTimeout();
  void SetTrayIconTooltip();
  void OnTrayCallback(LPARAM notification);
  void ShowTrayMenu();
  // The download service: opens the client's task pipe, shows the waiting
  // page (waitingForTask_) and tells the client; false when the pipe cannot
  // be opened (the launcher quits).
  bool OpenClientPipe();
  void ShowTaskWaitingPage();
  void OnSilentTask(WPARAM requestId, LPARAM length);
  // The front task is done: its names go into addpkg.dat, the client is
  // told, the next task is asked for.
  void FinishDownloadTask();
  void PostToClient(UINT message, WPARAM wParam, LPARAM lParam) const;
  // Hooks into the update run and the message box. StartCheck checks the
  // front task (the update run's).
  void StartCheck();
  void RequestUnpackFinish();
  void ShowMessageBoxText(const std::wstring& text, int kind, int buttons, bool errorStyle);

  // Installation.
  // The installation folder's copy in the file virtualisation's store goes.
  void ClearVirtualStore();
  // The player confirmed: the folder is checked, then StartInstall or, in
  // the other run modes, FinishInstall.
  void BeginInstall();
  // True when the flow goes on elsewhere (the assistant's Install, or a
  // failure shown); false when FinishInstall comes next (portable).
  bool StartInstall();
  bool PrepareGuestFolder(const std::wstring& folder);
  void FinishInstall();
  // Copies this executable into the installation; false (box shown) when
  // the folder cannot be made or the copy fails.
  bool CopyLauncherIntoInstallation();
  void CreatePortableShortcuts();
  void UpdateDesktopIcons(bool withClient);
  // The update run of a first installation, which waited for the player.
  void ContinueUpdateAfterInstall();
  // The single install page with its options, once the manifest is read.
  void ShowInstallPage();
  void ShowFolderText();
  // The multi-page theme's folder field, as the player typed it.
  void TakeFolderFromField();
  bool IsControlChecked(int id) const;
  void SetControlChecked(int id, bool checked);
  bool ToggleControl(int id);
  void ShowPage(int step);
  // The applications of the folder's previous "applist.dat", removed first.
  std::vector<AssistantApp> oldApps_;
  std::wstring launcherPath_;       // the launcher's file in the installation
  bool installBegun_ = false;       // BeginInstall went on to the installation
  bool awaitingInstall_ = false;    // the checker waits for the installation
  bool manifestRequested_ = false;  // StartUpdate asked for the manifest

  bool clientStarting_ = false;     // the start thread watches the client's start
  bool clientStartFailed_ = false;  // the last start was too slow or failed
  DWORD otherLauncherPid_ = 0;
  bool otherNotSilent_ = false;
  bool unpackFinishRequested_ = false;
  std::wstring appIdArgument_;  // " -appID \"<identity>\"", empty until set
  std::wstring statusText_;     // the current status, for the tray's tooltip
  // The client's download tasks, the front one being worked on; the update
  // run reads the front task's names.
  std::list<DownloadTask> tasks_;
  bool waitingForTask_ = false;  // the download service waits for a task
  core::CScopedFileHandle clientPipe_;
  core::CAddPkg addPkg_;

  // Pages, message boxes and post-update actions of the update run.
  void ShowDownloadPage();
  void ShowFileError(const std::string& entry, int32_t errorCode);
  // True when the actions need the launcher to exit.
  bool ApplyActions(bool install);

  // The update run: manifest, check, ranged downloads into the unpacker,
  // verification, end of the run, self-replacement.
  void OnCheckResult(WPARAM wParam, LPARAM lParam);
  void OnManifestReady();
  void OnCheckDone();
  void processStartDownload();
  bool DecideSilentStart();
  void StartUnpacker();
  void PrepareQueue();
  void QueueLauncher();
  bool CheckDiskSpace();
  void DownloadNext();
  bool RetryFile();
  bool RetryManifest();
  void CountFailure(uint32_t errorCode, int32_t status);
  void ReportUnexpectedAnswer();
  void ShowAttempt();
  void GiveUp(int kind);
  void OnRetryTimer(UINT_PTR id);
  std::wstring PartFileName(const update::DownloadItem& item) const;
  uint32_t PartBytes(const std::wstring& part, uint32_t* crc);
  void LogTask(update::DownloadItem& item, const std::wstring& part, bool fromTmp, bool warning);
  void DiscardPart(update::DownloadItem& item, const std::wstring& part);
  // Bytes of the current range to item's part file and the progress.
  void AddUpdateBytes(update::DownloadItem& item, const core::CBuffer& bytes);
  bool PackItemDone(update::DownloadItem& item, const std::wstring& part);
  bool LauncherItemDone(update::DownloadItem& item, const std::wstring& part);
  void UpdateProgress(uint32_t unpackedBytes);
  void OnUnpackResult(LPARAM result);
  void processAfterDownload();
  void RunExternalApplications();
  void PressLaunchButton();
  bool replaceLoader();
  void StopChecker();

  // The update run's state.
  update::CCheckerThread checker_;
  update::CUnpackerThread unpacker_;
  update::DownloadQueue queue_;
  std::string manifestText_;
  std::string previousManifestText_;
  std::string updateBase_;  // the update path on the server
  const tinyxml2::XMLDocument* manifestDocument_ = nullptr;
  update::LauncherInfo launcher_;
  bool launcherUpdateAvailable_ = false;
  bool launcherReplaced_ = false;
  bool intAppChanges_ = false;
  bool clientPipeOpened_ = false;
  bool replaceChecked_ = false;
  bool somePartComplete_ = false;  // a part file in "tmp" was complete
  std::list<update::ExtAppInfo> extApps_;  // offered, with the choices in sel
  uint64_t bytesPresent_ = 0;
  uint64_t bytesPresentAtStart_ = 0;
  uint64_t bytesToUnpack_ = 0;
  uint32_t unpackedKB_ = 0;
  int32_t attempts_ = 0;
  // The current range: bytes received so far, and whether the unpacker
  // refused one of its blocks.
  uint32_t rangeBytes_ = 0;
  bool rangeRefused_ = false;
  int boxKind_ = 0;  // the kind of the request that gave up (5, 6 or 7)
  std::wstring lastErrorText_;

  core::CLogImplW* log_ = nullptr;

  // Start-up.
  int rc_ = core::rcNone;
  std::wstring rcArgument_;
  std::wstring uninstallPath_;
  bool fast_ = false;
  bool restart_ = false;
  bool auto_ = false;  // unattended installation: "/auto" or the configuration
  bool startedByClient_ = false;
  bool startedByClientCritical_ = false;
  core::RunModeDecision runMode_;
  std::wstring installFolder_;
  HWND clientWindow_ = nullptr;  // the game client that asked for "/download"
  int downloaderPlatform_ = 1;   // 2 on a 64-bit Windows
  core::CScopedHandle uninstallerMutex_;

  // Configuration, system and languages.
  core::CLauncherConfig config_;
  core::OsDescription os_;
  bool ucrtPresent_ = true;
  std::string kbUrl_;
  std::string userAgentHeader_;
  skin::CLanguages languages_;
  skin::CPrivateFonts fonts_;
  int formSizeIndex_ = 0;

  // The dialog.
  skin::CDialog dialog_;
  std::wstring caption_;
  std::wstring captionVersion_;  // "v" and the file version in debug mode

  // The assistant: its copy in the temporary folder (deleted by Quit), its
  // pipe, its process and the pending command.
  CAssistantClient assistant_;

  // Silent download and tray.
  SilentDownloadMode silentMode_ = sdmFull;
  bool silent_ = false;
  bool windowShown_ = false;
  bool trayShown_ = false;
  bool paused_ = false;

  // The client update data and the server selection.
  download::CUrlSelector urlSelector_;

  // Exit.
  bool networkUp_ = false;
  // The transport thread with its internet session, while the network is up.
  std::unique_ptr<NetEx::CNetTransport> transport_;
  // The transport's one client, attached while the network is up.
  std::unique_ptr<download::CDownloader> downloader_;
  bool quitting_ = false;
  bool stopSilentTasks_ = false;
  bool stopLoop_ = false;
  bool clientRunDone_ = false;
  bool silentDone_ = false;
  bool silentFinished_ = false;
};

}  // namespace logic
