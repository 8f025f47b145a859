// The launcher's side of the assistant: the copy of the launcher in the
// temporary folder, the pipe it serves, the elevated start, the command and
// its data, cancelling, and what the assistant's two messages mean.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "core/handle.h"
#include "core/log/launcher_log.h"
#include "core/pipe_endpoint.h"
#include "logic/assistant_data.h"

namespace logic {

class CAssistantClient {
 public:
  enum class RunResult { Started, CopyFailed, PipeFailed, StartFailed };
  enum class InitOutcome { Sent, Failed, NotPrepared };
  struct WorkResult {
    bool progress = false;  // a progress report: percent in error
    uint32_t command = 0;
    uint32_t error = 0;
    bool known = false;     // command is one of 1 to 8 but 6
  };

  CAssistantClient() = default;
  CAssistantClient(const CAssistantClient&) = delete;
  CAssistantClient& operator=(const CAssistantClient&) = delete;

  void SetLog(core::CLogImplW* log) { log_ = log; }

  // Copies executable into the temporary folder, creates the pipe named
  // after the copy and starts the copy with "/assistant" and window, as
  // administrator. The log says which step failed; the copy stays.
  RunResult RunAssistant(uint32_t command, HWND window, const std::wstring& executable);
  // The assistant connected (lParam 0) or could not. Sends the pending
  // command with the data filled from inputs, only to the process started.
  // Failed: the connection failed or came from another process (the pipe is
  // closed); NotPrepared: the data could not be filled (nothing sent).
  InitOutcome OnInitResult(WPARAM wParam, LPARAM lParam, const AssistantInputs& inputs);
  // A progress report, or the command's result (the pipe is closed).
  WorkResult OnWorkResult(WPARAM wParam, LPARAM lParam);
  // While the assistant's process is held: the cancel word, a wait of up to
  // 5000 ms for the process to end, the handle dropped. True when it ended.
  bool CancelAssistant();

  uint32_t PendingCommand() const { return command_; }
  // The copy in the temporary folder; empty before the first start.
  const std::wstring& CopyPath() const { return copyPath_; }
  void ForgetCopy() { copyPath_.clear(); }
  const std::wstring& PipeName() const { return pipeName_; }
  DWORD ProcessId() const { return process_.IsValid() ? ::GetProcessId(process_.Get()) : 0; }

 private:
  void Log(const std::wstring& text, bool newLine = true) const;
  bool CopyAssistant(const std::wstring& executable);
  bool CreatePipe();
  bool StartAssistant(HWND window);
  bool ClientIsAssistant();
  bool SendCommand(const AssistantInputs& inputs, bool* prepared);

  core::CLogImplW* log_ = nullptr;
  uint32_t command_ = 0;
  std::wstring copyPath_;
  std::wstring pipeName_;
  core::CPipeEndpoint pipe_;
  core::CScopedHandle process_;  // the started assistant, for cancelling
  bool connected_ = false;       // the started assistant was sent its command
};

// "LauncherAssistant.exe" in folder, or a unique name made there with the
// prefix "LauncherAssistant" and the extension ".exe" when that file exists.
std::wstring ChooseAssistantPath(const std::wstring& folder);

}  // namespace logic
