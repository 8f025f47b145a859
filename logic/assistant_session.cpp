/*
 * Links the launcher's state and view to CAssistantClient. RunAssistant starts the assistant for
 * one command and shows the progress page; when the assistant connects, OnInitResult hands the
 * client the AssistantInputs that InputsNow gathers from the context, the configuration and the
 * server and update neighbours. OnWorkResult turns results into progress or an error box, and
 * DeleteCopy removes the temporary copy. SetNeighbours must come first, since view, server and
 * update are used without null checks.
 */
#include "logic/assistant_session.h"

#include <optional>

#include "core/assistant_protocol.h"
#include "core/config/config_query.h"
#include "core/config/executable_crc.h"
#include "core/text.h"
#include "update/checker/app_list.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

// Message boxes of the assistant's flow (string numbers).

std::optional<std::wstring> ConfigText(const tinyxml2::XMLElement* common, const char* path) {
  std::string text;
  // An attribute that is not in the configuration gives nullopt rather than an empty string.
  if (!core::QueryText(common, path, &text)) return std::nullopt;
  return core::Utf8ToWide(text);
}

}  // namespace

bool CAssistantSession::RunAssistant(uint32_t command) {
  using Result = CAssistantClient::RunResult;
  const Result result = client_.RunAssistant(command, n_.view->Window(), core::ModulePath());
  // Only StartFailed offers the retry box; any other result except Started returns false with no
  // box.
  if (result == Result::StartFailed)
    n_.view->ShowMessageBoxById(skin::kStrAssistantDeclined, kBoxAssistantRetry,
                                MB_RETRYCANCEL, false);
  if (result != Result::Started) return false;
  const bool removal = command == core::eLauncherCmd_Uninstall;
  // Uninstall gets its own headline and the removal flag on the progress page, IconUpdate gets its
  // headline, and every other command shows the preparing headline.
  const int headline = removal ? skin::kStrUninstalling
                       : command == core::eLauncherCmd_IconUpdate ? skin::kStrUpdatingIcons
                                                                 : skin::kStrPreparing;
  n_.view->ShowProgressPage(headline, removal);
  return true;
}

AssistantInputs CAssistantSession::InputsNow() {
  const core::CLauncherConfig& config = context_.config;
  AssistantInputs in;
  in.installFolder = context_.installFolder;
  in.serverUrl = core::Utf8ToWide(n_.server->SelectedUrl());
  in.shortName = core::Utf8ToWide(config.shortName);
  in.fullName = core::Utf8ToWide(config.fullName);
  in.iconName = core::Utf8ToWide(config.iconName);
  in.regPath = config.regPathWide;
  in.clientProcess = core::Utf8ToWide(config.clientProcess);
  in.helpLink = ConfigText(config.Common(), "uninstall/@HelpLink");
  in.urlInfoAbout = ConfigText(config.Common(), "uninstall/@URLInfoAbout");
  in.urlUpdateInfo = ConfigText(config.Common(), "uninstall/@URLUpdateInfo");
  in.iconCreatePrograms = config.installer.iconCreatePrograms;
  in.iconCreateProgramsFolder = config.installer.iconCreateProgramsFolder;
  for (const auto& change : n_.update->IntAppChanges())
    in.intAppChanges.push_back(
        {update::RecordName(change.record), update::RecordExec(change.record), change.added});
  const int mode = context_.Mode();
  in.installOrRename = mode == core::rmInstall || mode == core::rmSetLongName;
  // The rename arguments are set only for a pending SetLongName, so for other commands they stay
  // absent.
  if (client_.PendingCommand() == core::eLauncherCmd_SetLongName)
    in.renameArguments = context_.RenameArguments();
  // Without an old application list the inputs keep an empty one.
  if (n_.oldApps) in.oldApps = *n_.oldApps;
  return in;
}

void CAssistantSession::OnInitResult(WPARAM wParam, LPARAM lParam) {
  using Outcome = CAssistantClient::InitOutcome;
  // The inputs are built at the moment the assistant connects, so they reflect the launcher's
  // state then, not when RunAssistant was called.
  const Outcome outcome = client_.OnInitResult(wParam, lParam, InputsNow());
  if (outcome == Outcome::Failed)
    n_.view->ShowMessageBoxById(skin::kStrInstallerError, kBoxQuit, MB_OK, false);
  else if (outcome == Outcome::NotPrepared)
    n_.view->ShowMessageBoxById(skin::kStrCantPrepareData, kBoxInstallFolder, MB_OK, true);
}

CAssistantClient::WorkResult CAssistantSession::OnWorkResult(WPARAM wParam, LPARAM lParam) {
  CAssistantClient::WorkResult result = client_.OnWorkResult(wParam, lParam);
  // For a progress report the error field carries the value shown; known is cleared because the
  // report is handled here.
  if (result.progress) {
    n_.view->ShowWorkProgress(static_cast<int>(result.error));
    result.known = false;
  } else if (!result.known) {
    n_.view->ShowMessageBoxById(skin::kStrInstallerError, kBoxQuit, MB_OK, false);
  }
  return result;
}

void CAssistantSession::DeleteCopy() {
  const std::wstring copy = client_.CopyPath();
  if (copy.empty()) return;
  context_.Log(L"Deleting launcher assistant from temp");
  // A dot before the last slash belongs to a folder, so the stem is the whole path: "C:\T\a.b\x"
  // gives stem "C:\T\a.b\x", while "C:\T\x.exe" gives "C:\T\x" and the deletes try x.exe,
  // x.exe.log, x.tmp and x.log.
  const size_t slash = copy.find_last_of(L"\\/");
  const size_t dot = copy.rfind(L'.');
  const std::wstring stem =
      dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? copy
                                                                               : copy.substr(0, dot);
  for (const std::wstring& file :
       {copy, copy + L".log", stem + L".tmp", stem + L".exe", stem + L".log"})
    ::DeleteFileW(file.c_str());
  // The client forgets the copy after the deletes are tried, whether or not they succeeded.
  client_.ForgetCopy();
}

}  // namespace logic
