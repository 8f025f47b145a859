// The real assistant for the operation tests: a copy of the built
// Launcher.exe started by the launcher's own client code with this test's
// window, sent one command with data filled from inputs, and what it
// answered (progress, result, its log).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "logic/assistant_client.h"

namespace test {

class CAssistantRun {
 public:
  // The assistant's copy and log go to tempFolder, which becomes the
  // process's temporary folder until the object goes.
  explicit CAssistantRun(const std::wstring& tempFolder);
  ~CAssistantRun();
  CAssistantRun(const CAssistantRun&) = delete;
  CAssistantRun& operator=(const CAssistantRun&) = delete;

  // What FillDataForAssistant gets for every command.
  logic::AssistantInputs inputs;

  // Starts the assistant for command; false when it could not be started.
  bool Start(uint32_t command);
  // Handles the assistant's messages until done() or timeoutMs passed.
  bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
  // Waits up to timeoutMs each for the result and the process's end; false
  // when either is late.
  bool Finish(DWORD timeoutMs = kAnswerMs);
  // Start and Finish.
  bool Run(uint32_t command, DWORD timeoutMs = kAnswerMs);
  static const DWORD kAnswerMs = 90000;
  // Sends the cancel word as the launcher does; true when the process ended.
  bool Cancel() { return client_.CancelAssistant(); }

  bool HasResult() const { return resultCount_ > 0; }
  uint32_t Error() const { return result_.error; }
  uint32_t Command() const { return result_.command; }
  const std::vector<int>& Progress() const { return progress_; }
  std::string AssistantLog() const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  std::wstring temp_;
  HWND window_ = nullptr;
  logic::CAssistantClient client_;
  core::CScopedHandle process_;
  std::wstring copyPath_;
  logic::CAssistantClient::WorkResult result_;
  int resultCount_ = 0;
  std::vector<int> progress_;
};

}  // namespace test
