// The assistant process's state for its one command: the pipe to the
// launcher, its log, the request read, progress, cancel flag and last error.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "assistant/assistant_request.h"
#include "assistant/progress_throttle.h"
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
  void Run() override;

 private:
  CAssistant& owner_;
};

class CAssistant {
 public:
  explicit CAssistant(HWND launcherWindow) : window_(launcherWindow), watcher_(*this) {}
  CAssistant(const CAssistant&) = delete;
  CAssistant& operator=(const CAssistant&) = delete;

  // Connect, read, work, report, close. Returns the exit code.
  int Run();

  core::CPipeEndpoint& Pipe() { return pipe_; }
  void SetCancelled() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }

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

  // The operations; each is a logged placeholder that lets the launcher's
  // flow go on until the real operation exists.
  void TidySlots();
  void InstallClient();
  void InstallKB();
  void UninstallClient();
  void GetRights();
  void UpdateIcons();
  void KillClient();
  void SetLongName();
  void Placeholder(const std::wstring& operation);

  HWND window_;
  core::CLogImplW log_;
  core::CPipeEndpoint pipe_;
  AssistantRequest request_;
  CProgressThrottle throttle_;
  // Set by the watcher thread, read by the work.
  std::atomic<bool> cancelled_{false};
  uint32_t lastError_ = 0;
  CCancelWatcher watcher_;
};

}  // namespace assistant
