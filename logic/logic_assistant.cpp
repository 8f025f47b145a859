// CLogic and its elevated assistant: the start for one command, the data it
// is sent, and what the launcher does with the assistant's two messages.
#include "core/assistant_protocol.h"
#include "core/config/config_query.h"
#include "core/config/executable_crc.h"
#include "core/text.h"
#include "logic/logic.h"

namespace logic {

namespace {

// Message boxes of the assistant's flow (string numbers).
const int kStringInstallerError = 101;
const int kStringAssistantNotStarted = 105;
const int kStringCantPrepareData = 107;
const int kStringCantPrepareFolder = 108;
const int kStringTooManyClients = 109;
const int kStringRuntimeUpdateFailed = 116;
const int kStringNoRights = 70;
const int kBoxKindAssistantRetry = 9;
const int kButtonsOk = 0;
const int kButtonsRetryCancel = 5;

// Absent paths give nullopt, which keeps a missing entry distinct from an empty text.
std::optional<std::wstring> ConfigText(const tinyxml2::XMLElement* common, const char* path) {
  std::string text;
  if (!core::QueryText(common, path, &text)) return std::nullopt;
  return core::Utf8ToWide(text);
}

}  // namespace

// Only Started returns true. StartFailed also shows a retry box; any other result returns false
// without a box.
bool CLogic::RunAssistant(uint32_t command) {
  using Result = CAssistantClient::RunResult;
  const Result result = assistant_.RunAssistant(command, dialog_.Window(), core::ModulePath());
  if (result == Result::StartFailed)
    ShowMessageBoxById(kStringAssistantNotStarted, kBoxKindAssistantRetry, kButtonsRetryCancel,
                       true);
  return result == Result::Started;
}

// Snapshot of the current install folder, selected server, configuration texts and internal
// application changes. It is taken when the assistant reports its init, so it reflects the state
// at that moment.
AssistantInputs CLogic::AssistantInputsNow() {
  AssistantInputs in;
  in.installFolder = installFolder_;
  in.serverUrl = core::Utf8ToWide(urlSelector_.SelectedUrl());
  in.shortName = core::Utf8ToWide(config_.shortName);
  in.fullName = core::Utf8ToWide(config_.fullName);
  in.iconName = core::Utf8ToWide(config_.iconName);
  in.regPath = config_.regPathWide;
  in.clientProcess = core::Utf8ToWide(config_.clientProcess);
  in.helpLink = ConfigText(config_.Common(), "uninstall/@HelpLink");
  in.urlInfoAbout = ConfigText(config_.Common(), "uninstall/@URLInfoAbout");
  in.urlUpdateInfo = ConfigText(config_.Common(), "uninstall/@URLUpdateInfo");
  in.iconCreatePrograms = config_.installer.iconCreatePrograms;
  in.iconCreateProgramsFolder = config_.installer.iconCreateProgramsFolder;
  std::list<update::CCheckerThread::IntAppChange> changes;
  // When the changes cannot be read, the list stays empty and none are sent.
  if (checker_.GetIntAppChanges(&changes))
    for (const auto& change : changes)
      in.intAppChanges.push_back(
          {update::RecordName(change.record), update::RecordExec(change.record), change.added});
  // True for both rmInstall and rmSetLongName.
  in.installOrRename = runMode_.mode == core::rmInstall || runMode_.mode == core::rmSetLongName;
  // Rename arguments are filled only when the pending command is SetLongName; otherwise they keep
  // their default.
  if (assistant_.PendingCommand() == core::eLauncherCmd_SetLongName)
    in.renameArguments = rcArgument_;
  in.oldApps = oldApps_;
  return in;
}

void CLogic::OnAssistantInitResult(WPARAM wParam, LPARAM lParam) {
  using Outcome = CAssistantClient::InitOutcome;
  // The inputs are gathered before the outcome is known, even when that outcome is a failure.
  const Outcome outcome = assistant_.OnInitResult(wParam, lParam, AssistantInputsNow());
  if (outcome == Outcome::Failed)
    ShowMessageBoxById(kStringInstallerError, 0, kButtonsOk, true);
  else if (outcome == Outcome::NotPrepared)
    ShowMessageBoxById(kStringCantPrepareData, 0, kButtonsOk, true);
}

void CLogic::OnAssistantWorkResult(WPARAM wParam, LPARAM lParam) {
  const CAssistantClient::WorkResult result = assistant_.OnWorkResult(wParam, lParam);
  // A progress report carries its value in the error field and ends no command.
  if (result.progress) {
    Placeholder(L"Work progress " + std::to_wstring(result.error));
  } else if (!result.known) {
    ShowMessageBoxById(kStringInstallerError, 0, kButtonsOk, true);
  } else {
    OnAssistantCommandDone(result.command, result.error);
  }
}

// Where each command's flow goes on; one case per command.
void CLogic::OnAssistantCommandDone(uint32_t command, uint32_t error) {
  // Commands not listed here are ignored.
  switch (command) {
    case core::eLauncherCmd_Install:
      // NoFreeSlot gets its own box. Any other nonzero error shows the folder box; zero finishes
      // the installation.
      if (error == core::eAssistantError_NoFreeSlot)
        ShowMessageBoxById(kStringTooManyClients, 0, kButtonsOk, true);
      else if (error)
        ShowMessageBoxById(kStringCantPrepareFolder, 0, kButtonsOk, true);
      else
        FinishInstall();
      // A failed installation may be tried again.
      if (error) installBegun_ = false;
      break;
    case core::eLauncherCmd_InstallKB:
      if (error) ShowMessageBoxById(kStringRuntimeUpdateFailed, 0, kButtonsOk, true);
      else Placeholder(L"Continue after the Windows update");
      break;
    case core::eLauncherCmd_Uninstall:
      // Only CntKillProcess shows a box. OnUninstallFinished runs for every result, with success
      // only when the error is 0.
      if (error == core::CntKillProcess)
        ShowMessageBoxById(kStringCantPrepareFolder, 0, kButtonsOk, true);
      OnUninstallFinished(error == 0);
      break;
    case core::eLauncherCmd_GetRights:
      if (error) ShowMessageBoxById(kStringNoRights, 0, kButtonsOk, true);
      else StartWork();
      break;
    case core::eLauncherCmd_IconUpdate:
      // The all-users shortcuts may be stale, the download goes on anyway.
      if (!error) UpdateDesktopIcons(false);
      // The download starts whether or not the shortcuts were updated.
      processStartDownload();
      break;
    case core::eLauncherCmd_KillProcess:
      // The launcher quits whatever error came back.
      Quit();
      break;
    case core::eLauncherCmd_SetLongName:
      if (error) {
        ShowMessageBoxById(kStringCantPrepareFolder, 0, kButtonsOk, true);
      } else {
        Placeholder(L"End of the renaming");
        Quit();
      }
      break;
  }
}

}  // namespace logic
