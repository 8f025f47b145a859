// The small interfaces through which the launcher's flows reach the
// dialog, the network, the assistant and one another. CLogic wires the
// collaborators together; tests put fakes in their place.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "update/checker/checker_thread.h"
#include "update/manifest/manifest_types.h"

namespace logic {

// Silent-download modes.
enum SilentDownloadMode { sdmRun = 0, sdmFull = 1, sdmExit = 2 };

// What the buttons of a message box lead to: back to the page it covered
// unless the kind says otherwise. The button sets are MB_OK, MB_YESNO and
// MB_RETRYCANCEL.
enum BoxKind : int {
  kBoxBack = 0,
  kBoxRuntime = 1,           // the runtime update is missing
  kBoxServerPrompt = 2,      // the player types a server address
  kBoxInstallFolder = 3,     // the installation folder cannot be used
  kBoxRetryLicence = 5,      // retry boxes of the requests that gave up
  kBoxRetryManifest = 6,
  kBoxRetryFile = 7,
  kBoxQuitDuringInstall = 8, // quit while the assistant installs
  kBoxAssistantRetry = 9,    // the assistant could not be started
  kBoxQuit = 10,             // the launcher ends
};

// What a message box offers besides its buttons.
enum BoxExtra : int { kExtraNone = 0, kExtraEdit = 1, kExtraLink = 2 };

// The launcher as a whole: its end and its work start.
class ILauncherControl {
 public:
  virtual ~ILauncherControl() = default;
  // Ends the launcher from any state: the message loop stops.
  virtual void Quit() = 0;
  virtual bool Quitting() const = 0;
  // Starts what the run mode needs (again after the rights were granted).
  virtual bool StartWork() = 0;
};

// The dialog as the flows see it: pages, message boxes and the controls of
// the current page by id. Every call on a control the page lacks does
// nothing (getters give false or empty).
// The size the downloader reports for a download of unknown size.
const uint32_t kUnknownDownloadSize = 0xFFFFFFFF;

class ILauncherView {
 public:
  virtual ~ILauncherView() = default;
  virtual HWND Window() const = 0;
  // The page of the theme; a page the theme lacks changes nothing.
  virtual void ShowStep(int step) = 0;
  // The size index of the pages shown from now on.
  virtual void SetPageSize(int sizeIndex) = 0;
  virtual void ShowWaitingPage(int kind) = 0;
  // The page shown last (0 before the first) and the waiting page's kind
  // shown last (0 before the first).
  virtual int CurrentPage() const = 0;
  virtual int WaitKind() const = 0;
  // The message box over the page (BoxKind, MB_OK, MB_YESNO or
  // MB_RETRYCANCEL, the error picture, and the extra: 1 the edit field, 2
  // the link).
  virtual void ShowMessageBoxById(int stringId, int kind, int buttons, bool errorStyle) = 0;
  virtual void ShowMessageBoxText(const std::wstring& text, int kind, int buttons,
                                  bool errorStyle, int extra) = 0;
  // The system's message for code after text, in the installation
  // folder's box.
  virtual void ShowSystemError(const std::wstring& text, uint32_t code) = 0;
  virtual void ShowDownloadPage() = 0;
  // A file of a pack could not be written (entry, system error code).
  virtual void ShowFileError(const std::string& entry, int32_t errorCode) = 0;
  // The progress line and bar of the download page.
  virtual void ShowProgress(const std::wstring& text, int percent) = 0;
  // The page of the assistant's work or of a removal, with its headline
  // string; hideInstallControls also clears the single install page.
  virtual void ShowProgressPage(int headline, bool hideInstallControls) = 0;
  // The work's percent on that page; nothing on another page.
  virtual void ShowWorkProgress(int percent) = 0;
  // The Windows update package's bytes (size kUnknownDownloadSize when the
  // server did not tell).
  virtual void ShowKbProgress(uint32_t received, uint32_t size) = 0;
  // The single install page: its choices and buttons go (a work runs) or
  // come back (after an error, or when the choices begin).
  virtual void HideInstallControls() = 0;
  virtual void RestoreInstallOptions() = 0;
  // The page numbers the waiting page shows while the installation is
  // checked and while the client starts.
  virtual void SetWaitingPageNumbers(int checking, int launch) = 0;
  // The manifest is read: the pages are numbered and the choices begin
  // with the additional applications offered (empty in fast mode).
  virtual void BeginChoicePages(const std::list<update::ExtAppInfo>& offered,
                                bool intAppChanges) = 0;
  // The offered applications with the player's choices in sel.
  virtual const std::vector<update::ExtAppInfo>& OfferedExtApps() const = 0;
  virtual void SetCaption(const std::wstring& caption) = 0;

  virtual bool HasControl(int id) const = 0;
  virtual bool IsChecked(int id) const = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  // The new state; false when there is no such check box.
  virtual bool ToggleChecked(int id) = 0;
  virtual void SetEnabled(int id, bool enabled) = 0;
  virtual void ShowControl(int id, bool show) = 0;
  virtual std::wstring ControlText(int id) const = 0;
  virtual void SetControlText(int id, const std::wstring& text) = 0;
  // One more line at the end of a list control.
  virtual void AddListLine(int id, const std::wstring& text) = 0;
  // The list's lines become the rich text wrapped at lineLength
  // characters; with logLines each line also goes to the launcher log.
  virtual void ShowRichText(int id, const std::wstring& text, int lineLength, bool logLines) = 0;
  virtual void SetProgressPos(int id, int percent) = 0;
  virtual void FocusControl(int id) = 0;
  // The characters a line of the list holds by the theme; 0 when it does
  // not say.
  virtual int MaxCharsInLine(int id) const = 0;
};

// The requests of the update run, sent by the downloader on the selected
// server. False when the request could not be sent.
class IUpdateRequests {
 public:
  virtual ~IUpdateRequests() = default;
  virtual bool RequestManifest(const std::string& path) = 0;
  // The licence text in the chosen language.
  virtual bool RequestLicence() = 0;
  virtual bool RequestRange(const std::string& path, uint32_t from, uint32_t count) = 0;
  // An item whose address names another server moves the downloader there.
  virtual void MoveToServer(const std::string& serverUrl) = 0;
  virtual void SetVersionArg(const std::string& version) = 0;
};

// The selected server and the client update data that names it.
class IServerData {
 public:
  virtual ~IServerData() = default;
  virtual std::string SelectedUrl() const = 0;
  // "CUD.dat" written, so that the client reads the same servers.
  virtual void StoreClientUpdateData() = 0;
};

// The downloader's answers that belong to the update run.
class IUpdateDownloadNotify {
 public:
  virtual ~IUpdateDownloadNotify() = default;
  virtual void OnUpdateXmlData(const core::CBuffer& response) = 0;
  virtual void OnUpdateBlock(core::CBuffer& block) = 0;
  virtual void OnUpdatePart(const core::CBuffer& response, bool failed) = 0;
  virtual void OnUpdateProgress(uint32_t bytes, int flag) = 0;
  // A failed licence, manifest or file request: the job, the system
  // error, the HTTP status, the text the player is shown and the system's
  // description of the error.
  virtual void OnUpdateFailed(int32_t job, uint32_t errorCode, int32_t status,
                              const std::wstring& text, const std::wstring& description) = 0;
};

// The elevated assistant, started for one command.
class IAssistantRunner {
 public:
  virtual ~IAssistantRunner() = default;
  // False when it could not be started (the retry box is shown).
  virtual bool RunAssistant(uint32_t command) = 0;
  virtual void CancelAssistant() = 0;
  // The command asked for last; 0 before the first.
  virtual uint32_t PendingCommand() const = 0;
};

// The game client and the silent download, as the update run needs them.
class IClientControl {
 public:
  virtual ~IClientControl() = default;
  virtual bool IsClientRunning() = 0;
  // A running client of this brand; null when there is none.
  virtual HWND FindClientWindow() = 0;
  virtual void BringToFront(HWND window) = 0;
  // The client, or the new launcher when one was accepted.
  virtual void Launch(bool launcherReplaced) = 0;
  // Starts installFolder\fileName with " /restart" and quits.
  virtual bool RestartLauncher(const std::wstring& fileName) = 0;
  virtual void SetSilentDownload(bool silent) = 0;
  // The silent launchers of this executable come back (show false), or
  // the launchers of the installation are shown and ended (show true).
  virtual bool NotifyOtherLaunchers(bool show) = 0;
  virtual bool Silent() const = 0;
  virtual bool Paused() const = 0;
  // The dialog shown in front of the other windows, or hidden.
  virtual void ShowLauncherWindow(bool show) = 0;
  virtual SilentDownloadMode SilentMode() const = 0;
  virtual void SetSilentMode(SilentDownloadMode mode) = 0;
  // The download's state for the tray's tooltip.
  virtual void SetStatusText(const std::wstring& text) = 0;
  // The download service (run mode rmDownload): the client's pipe, opened
  // once. False when the launcher ends instead.
  virtual bool OpenServiceOnce() = 0;
  // The pack names of the task being worked on; null without one.
  virtual const std::set<std::wstring>* FrontTaskNames() const = 0;
  virtual void OnTaskCheckStarted() = 0;
  virtual void FinishDownloadTask() = 0;
  // The window's taskbar identity, shared with the client it starts.
  virtual void SetTaskbarIdentity() = 0;
};

// The update run, as the other flows drive it.
class IUpdateControl {
 public:
  virtual ~IUpdateControl() = default;
  virtual void StartUpdate() = 0;
  // The manifest was asked for.
  virtual bool UpdateStarted() const = 0;
  // A download task arrived or is next (run mode rmDownload).
  virtual void StartCheck() = 0;
  // The installation is made: the checker goes on, or the manifest is
  // asked for now.
  virtual void ContinueAfterInstall() = 0;
  // The assistant refreshed the shortcuts: the download starts.
  virtual void StartDownload() = 0;
  // The download continues in the foreground after a silent download.
  virtual void RequestUnpackFinish(bool silentFinished) = 0;
  virtual void ResumeDownload() = 0;
  virtual bool LauncherReplaced() const = 0;
  // The folder chosen for the installation; the checker looks there.
  virtual void SetInstallFolder(const std::wstring& folder) = 0;
  // The internal applications whose shortcuts the release adds or removes.
  virtual std::list<update::CCheckerThread::IntAppChange> IntAppChanges() = 0;
  // The retry box's Retry: the request of the box's kind (licence,
  // manifest or file) starts again as its first retry.
  virtual void RetryRequest(int kind) = 0;
};

// The installation, as the update run sees it.
class IInstallControl {
 public:
  virtual ~IInstallControl() = default;
  virtual bool InstallBegun() const = 0;
  // False when the work may not start yet (see CInstallFlow).
  virtual bool CheckRights() = 0;
  // The terms page with the licence as far as it arrived.
  virtual void ShowTermsPage() = 0;
  // The manifest is read: the single page's choices start as configured.
  virtual void ShowInstallPage() = 0;
  // The shortcuts of the internal applications (and the client's).
  virtual void UpdateDesktopIcons(bool withClient) = 0;
  virtual bool ChooseInstallFolder(const std::wstring& folder) = 0;
  // The licence text arrived: kept for the terms page, and shown at once
  // when that page is showing.
  virtual void TakeLicence(const std::wstring& text) = 0;
};

// The server the downloader asks, as the message box changes it.
class IServerChoice {
 public:
  virtual ~IServerChoice() = default;
  virtual bool NetworkUp() const = 0;
  // A server address the player typed (ANSI); false when it is refused
  // (empty, or already one of the list).
  virtual bool SetCustomUrl(const std::string& url) = 0;
  virtual void DropCustomUrl() = 0;
  // The downloader asks the selected server from now on (when there is
  // one).
  virtual void UseSelectedServer() = 0;
};

// Where a request goes when it gave up its retries: other servers, and at
// last the retry box.
class IServerChanges {
 public:
  virtual ~IServerChanges() = default;
  // The request of kind (licence, manifest or file) gave up after failing
  // with text.
  virtual void OnGaveUp(int kind, const std::wstring& text) = 0;
  // The client update data could not be downloaded (text), or arrived.
  virtual void OnClientUpdateDataFailed(const std::wstring& text) = 0;
  virtual void OnClientUpdateData(const std::string& body) = 0;
  // A typed server address was refused: the retry box of the request that
  // gave up, or the end when no server is left.
  virtual void OfferRetry() = 0;
};

// The post-update actions.
class IActions {
 public:
  virtual ~IActions() = default;
  // True when the actions need the launcher to exit.
  virtual bool ApplyActions(bool install) = 0;
};

}  // namespace logic
