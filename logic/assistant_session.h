// The launcher's use of its elevated assistant: the start for one command
// with the retry box when it cannot start, the data the command is sent
// with, the copy in the temporary folder deleted at the end.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "logic/assistant_client.h"
#include "logic/flow_interfaces.h"
#include "logic/launch_context.h"

namespace logic {

struct AssistantSessionNeighbours {
  ILauncherView* view = nullptr;
  IServerData* server = nullptr;
  IUpdateControl* update = nullptr;
  // The applications of the folder's previous "applist.dat".
  const std::vector<AssistantApp>* oldApps = nullptr;
};

class CAssistantSession : public IAssistantRunner {
 public:
  explicit CAssistantSession(LaunchContext& context) : context_(context) {}
  CAssistantSession(const CAssistantSession&) = delete;
  CAssistantSession& operator=(const CAssistantSession&) = delete;

  void SetNeighbours(const AssistantSessionNeighbours& neighbours) { n_ = neighbours; }
  void SetLog(core::CLogImplW* log) { client_.SetLog(log); }

  // The assistant connected or could not: its command is sent, or the box
  // says why not.
  void OnInitResult(WPARAM wParam, LPARAM lParam);
  // The command's result; progress reports and unknown commands are
  // handled here (known false on the result).
  CAssistantClient::WorkResult OnWorkResult(WPARAM wParam, LPARAM lParam);
  // The copy, its log and the files of the same name with the extensions
  // ".tmp", ".exe" and ".log"; nothing when no copy was made.
  void DeleteCopy();

  // IAssistantRunner
  bool RunAssistant(uint32_t command) override;
  void CancelAssistant() override { client_.CancelAssistant(); }
  uint32_t PendingCommand() const override { return client_.PendingCommand(); }

  // The data the pending command is sent with.
  AssistantInputs InputsNow();

 private:
  LaunchContext& context_;
  AssistantSessionNeighbours n_;
  CAssistantClient client_;
};

}  // namespace logic
