// The assistant process's state for its one command: the pipe to the
// launcher, its log, the request read, progress, cancel flag and last error,
// and the privileged operations the commands run.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "assistant/assistant_request.h"
#include "assistant/install_slots.h"
#include "assistant/rename_request.h"
#include "shell/work_progress.h"
#include "core/progress_throttle.h"
#include "core/log/launcher_log.h"
#include "core/pipe_endpoint.h"
#include "core/thread.h"

namespace assistant {

class CAssistant;

// Reads 32-bit words from the pipe until the cancel word comes, then sets
// the assistant's cancel flag. Only it reads the pipe once the request is in.
class CCancelWatcher : public core::CThread {
 public:
  explicit CCancelWatcher(CAssistant& owner) : core::CThread("Cancel watcher"), owner_(owner) {}
  ~CCancelWatcher() override { StopForDestruction(); }
  void Run() override;

 protected:
  // Cancels the pipe read the thread waits in.
  void OnStopSignalled() override;

 private:
  CAssistant& owner_;
};

class CAssistant : public shell::IWorkProgress {
 public:
  explicit CAssistant(HWND launcherWindow) : window_(launcherWindow), watcher_(*this) {}
  CAssistant(const CAssistant&) = delete;
  CAssistant& operator=(const CAssistant&) = delete;

  // Connect, read, work, report, close. Returns the exit code.
  int Run();

  core::CPipeEndpoint& Pipe() { return pipe_; }
  void SetCancelled() { cancelled_ = true; }
  bool Cancelled() const override { return cancelled_; }
  void StepProgress() override;

 private:
  void OpenLog();
  void Log(const std::wstring& text, bool newLine = true);
  bool ConnectToLauncher();
  bool ServerIsLauncher();
  void LogRequest();
  // Runs the command; false for the words that get no result (6 and 9).
  bool RunCommand();
  void SetLastAssistantError(uint32_t error);
  void ReportProgress(int percent);
  void SendToLauncher(UINT message, WPARAM wParam, LPARAM lParam);
  void Finish();

  // Sets error and returns false, for the operations' failure exits.
  bool Fail(uint32_t error);
  void SetProgressTotal(int total);

  // The operations. Each returns false on failure, with the code set
  // through SetLastAssistantError where one belongs to the failure.
  void TidySlots();
  bool InstallClient(int slot);
  bool RecordInstallFolder(CInstallSlots& slots);
  bool InstallKB();
  bool UninstallClient();
  bool UninstallSlot(CInstallSlots& slots, int slot);
  void DeleteAppShortcuts(const std::wstring& desktopFolder, int slot);
  void DeleteLauncherShortcuts(const std::wstring& desktopShortcut, int slot);
  bool DeleteInstallFolder(const std::wstring& folder);
  bool GetRights(bool withProgress);
  bool UpdateIcons();
  bool KillClient();
  bool SetLongName();
  void LogRename(const RenameRequest& rename, const std::wstring& cut);
  bool MoveInstallation(const std::wstring& source, const std::wstring& destination,
                        const std::wstring& cut);
  bool ClearDestination(const std::wstring& destination);
  int ReleaseOldRegistration(const RenameRequest& rename, const std::wstring& source);
  void ForgetOldRegistration(const RenameRequest& rename, const std::wstring& source);
  void DeleteOldUninstallEntry(const std::wstring& oldLongName, int slot);

  HWND window_;
  core::CLogImplW log_;
  core::CPipeEndpoint pipe_;
  AssistantRequest request_;
  core::CProgressThrottle throttle_;
  // Set by the watcher thread, read by the work.
  std::atomic<bool> cancelled_{false};
  uint32_t lastError_ = 0;
  // Items counted for the progress between 1 and 99 percent.
  int progressTotal_ = 0;
  int progressDone_ = 0;
  int lastStepPercent_ = -1;
  CCancelWatcher watcher_;
};

}  // namespace assistant
