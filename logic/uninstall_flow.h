// The uninstallation on the launcher's side: the temporary copy that
// "/uninstall" starts (the installed launcher cannot delete its own file),
// the player's confirmation in that copy, the removal by the assistant
// (standard) or the uninstaller thread (portable), and the result page.
#pragma once

#include <windows.h>

#include <string>

#include "logic/flow_interfaces.h"
#include "logic/launch_context.h"
#include "logic/uninstaller_thread.h"

namespace logic {

struct UninstallFlowNeighbours {
  ILauncherControl* launcher = nullptr;
  ILauncherView* view = nullptr;
  IAssistantRunner* assistant = nullptr;
  IClientControl* client = nullptr;
};

class CUninstallFlow {
 public:
  explicit CUninstallFlow(LaunchContext& context);
  CUninstallFlow(const CUninstallFlow&) = delete;
  CUninstallFlow& operator=(const CUninstallFlow&) = delete;

  void SetNeighbours(const UninstallFlowNeighbours& neighbours) { n_ = neighbours; }

  // Copies the launcher into the temporary folder and starts the copy with
  // "/u" or "/ug"; false (logged) when the copy or its start fails.
  bool StartTemporaryUninstaller();
  // "/ug <quoted uninstall path> <folder>" for a portable installation,
  // "/u <folder>" otherwise.
  std::wstring TemporaryUninstallerArguments() const;
  // A temporary uninstaller at its end: its placeholder file goes, the
  // running copy is registered for deletion at the next start of Windows.
  void RemoveTemporaryUninstallerCopy();

  // The player confirmed: other launchers of the installation are ended,
  // then the assistant (standard) or the uninstaller thread (portable)
  // removes it. A second click while it runs does nothing.
  void ProcessUninstall();
  // The final page with "Uninstall completed." or "... with errors.".
  void OnUninstallFinished(bool success);
  // The assistant's Uninstall result.
  void OnAssistantUninstalled(uint32_t error);
  void OnUninstallThreadResult(LPARAM failed);
  void OnUninstallProgress(int percent);
  // Ends the uninstaller thread at its next item (1000 ms); what it has
  // not deleted stays.
  void StopUninstallerThread();

 private:
  enum class Stage { kWaiting, kRemoving, kFinished };

  void AddUninstallResult(int stringId);
  void Log(const std::wstring& text, bool newLine = true) const { context_.Log(text, newLine); }

  LaunchContext& context_;
  UninstallFlowNeighbours n_;
  Stage stage_ = Stage::kWaiting;
  CUninstallerThread uninstaller_;
};

}  // namespace logic
