// The game client's side of the launcher: starting the client and watching
// its start, finding a running client, the silent download in the tray, and
// the download service that loads packs for the running client.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <set>
#include <string>

#include "core/add_pkg.h"
#include "core/handle.h"
#include "logic/flow_interfaces.h"
#include "logic/launch_context.h"

namespace logic {

// A download task of the game client (run mode rmDownload): its request id,
// the text it sent and the pack names still to load.
struct DownloadTask {
  uint32_t id = 0;
  std::wstring text;
  std::set<std::wstring> names;
};

struct ClientSessionNeighbours {
  ILauncherControl* launcher = nullptr;
  ILauncherView* view = nullptr;
  IUpdateControl* update = nullptr;
  IServerData* server = nullptr;
};

class CClientSession : public IClientControl {
 public:
  explicit CClientSession(LaunchContext& context);
  CClientSession(const CClientSession&) = delete;
  CClientSession& operator=(const CClientSession&) = delete;

  void SetNeighbours(const ClientSessionNeighbours& neighbours) { n_ = neighbours; }

  // At the start: whether this launcher downloads (sdmFull), hands over to
  // the other launcher's silent download (sdmRun) or ends (sdmExit).
  SilentDownloadMode DecideStartMode();
  // Started by the client in its critical variant: the clients of this
  // installation must end first. False when they still run after 20 s.
  bool WaitForClientsToClose();
  // The client's command line: installation folder, command, server, the
  // taskbar identity, the distributor's slots.
  std::wstring ClientCommandLine() const;
  // Starts the client on the start thread (which watches for its event),
  // or brings a running client of this brand to the front.
  bool RunClient();
  void ShowLauncherWindow(bool show) override;
  bool WindowShown() const { return windowShown_; }
  void ShowTrayIcon(bool show);
  void TogglePause();

  // The dialog's messages.
  void OnExitRequest(WPARAM reason);
  void OnClientStartTimeout();
  void OnSilentTask(WPARAM requestId, LPARAM length);
  void OnTrayCallback(LPARAM notification);
  void AnswerSilentDownload();
  void OnShowLauncher();
  // At the end of a download service: the client is told.
  void TellClientFinished();

  // IClientControl
  bool IsClientRunning() override;
  HWND FindClientWindow() override;
  void BringToFront(HWND window) override;
  void Launch(bool launcherReplaced) override;
  bool RestartLauncher(const std::wstring& fileName) override;
  void SetSilentDownload(bool silent) override;
  bool NotifyOtherLaunchers(bool show) override;
  bool Silent() const override { return silent_; }
  bool Paused() const override { return paused_; }
  SilentDownloadMode SilentMode() const override { return silentMode_; }
  void SetSilentMode(SilentDownloadMode mode) override { silentMode_ = mode; }
  void SetStatusText(const std::wstring& text) override;
  bool OpenServiceOnce() override;
  const std::set<std::wstring>* FrontTaskNames() const override;
  void OnTaskCheckStarted() override { waitingForTask_ = false; }
  void FinishDownloadTask() override;
  void SetTaskbarIdentity() override;

 private:
  // The client start, as far as the start thread reported it.
  enum class ClientStart { kNone, kStarting, kFailed, kDone };
  // The silent download's progress.
  enum class SilentProgress { kRunning, kEnded, kFinished };

  bool QueryOtherLauncher(HWND window, DWORD processId, bool* notSilent);
  void ShowTrayBalloon(bool show);
  void ShowTrayMenu();
  bool OpenClientPipe();
  void ShowTaskWaitingPage();
  void PostToClient(UINT message, WPARAM wParam, LPARAM lParam) const;
  static BOOL CALLBACK OnEnumClientWindow(HWND window, LPARAM context);
  void Log(const std::wstring& text, bool newLine = true) const { context_.Log(text, newLine); }

  LaunchContext& context_;
  ClientSessionNeighbours n_;
  ClientStart clientStart_ = ClientStart::kNone;
  SilentDownloadMode silentMode_ = sdmFull;
  bool silent_ = false;
  SilentProgress silentProgress_ = SilentProgress::kRunning;
  bool windowShown_ = false;
  bool trayShown_ = false;
  bool paused_ = false;
  std::wstring appIdArgument_;  // " -appID \"<identity>\"", empty until set
  std::wstring statusText_;     // the current status, for the tray's tooltip
  // The client's download tasks, the front one being worked on.
  std::list<DownloadTask> tasks_;
  bool waitingForTask_ = false;  // the download service waits for a task
  bool servicePipeTried_ = false;
  core::CScopedFileHandle clientPipe_;
  core::CAddPkg addPkg_;
};

}  // namespace logic
