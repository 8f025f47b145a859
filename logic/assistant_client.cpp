/*
 * Runs a copy of the launcher as an elevated assistant and passes it one command over a named
 * pipe. RunAssistant copies the executable to the temporary folder, creates a pipe named after
 * that copy and starts the copy through ShellExecuteEx, using "runas" unless the launcher is
 * already an administrator. The assistant then answers with window messages. OnInitResult checks
 * that the pipe's client is the started process and then sends the pending command and its data.
 * OnWorkResult separates progress reports from the final result, which closes the pipe. command_
 * and connected_ carry the state of one run from RunAssistant to these handlers, and
 * CancelAssistant ends a run through process_.
 */
#include "logic/assistant_client.h"

#include <shellapi.h>

#include <cwchar>

#include "core/assistant_protocol.h"
#include "core/elevation.h"
#include "core/file.h"

namespace logic {

namespace {

const DWORD kCancelWaitMs = 5000;

// An unknown number is shown in full. For example, command 42 becomes "::eLauncherCmd_42".
std::wstring CommandText(uint32_t command) {
  const wchar_t* name = core::LauncherCmdName(command);
  return name ? std::wstring(L"::") + name : L"::eLauncherCmd_" + std::to_wstring(command);
}

}  // namespace

// folder is joined without a separator, so it has to end with a backslash.
std::wstring ChooseAssistantPath(const std::wstring& folder) {
  const std::wstring plain = folder + L"LauncherAssistant.exe";
  if (!core::PathExists(plain)) return plain;
  wchar_t unique[MAX_PATH] = {};
  // When no unique name can be made, the plain name is returned even though it exists.
  if (!::GetTempFileNameW(folder.c_str(), L"LauncherAssistant", 0, unique)) return plain;
  std::wstring path = unique;
  const size_t dot = path.rfind(L'.');
  // Only a dot after the last backslash counts as an extension, so a dot in a folder name is left
  // alone. For example, "C:\\T\\Lau1A.tmp" becomes "C:\\T\\Lau1A.exe".
  if (dot != std::wstring::npos && dot > path.rfind(L'\\')) path.erase(dot);
  return path + L".exe";
}

void CAssistantClient::Log(const std::wstring& text, bool newLine) const {
  if (log_) log_->WriteLine(text, newLine);
}

CAssistantClient::RunResult CAssistantClient::RunAssistant(uint32_t command, HWND window,
                                                           const std::wstring& executable) {
  // Each run starts unconnected, so an earlier run's connection cannot make OnInitResult ignore
  // this one.
  command_ = command;
  connected_ = false;
  if (!CopyAssistant(executable)) return RunResult::CopyFailed;
  if (!CreatePipe()) return RunResult::PipeFailed;
  return StartAssistant(window) ? RunResult::Started : RunResult::StartFailed;
}

bool CAssistantClient::CopyAssistant(const std::wstring& executable) {
  Log(L"Unpacking LauncherAssistant to temp .. ", false);
  // The path is chosen once and reused until ForgetCopy. The old copy is deleted first because
  // CopyFileW is told to fail when the target exists.
  if (copyPath_.empty()) copyPath_ = ChooseAssistantPath(core::TemporaryFolder());
  core::ForceDelete(copyPath_);
  const bool copied = ::CopyFileW(executable.c_str(), copyPath_.c_str(), TRUE) != FALSE;
  Log(copied ? L"OK" : L"Fail, GetLastError() = " + std::to_wstring(::GetLastError()));
  return copied;
}

// The pipe must be this launcher's own: a pipe of that name made first by
// anyone else would receive the elevated assistant.
bool CAssistantClient::CreatePipe() {
  // The name is derived from the copy's path, so each copy has its own pipe.
  pipeName_ = core::AssistantPipeName(copyPath_);
  Log(L"Pipe name: " + pipeName_);
  if (pipe_.Create(pipeName_)) {
    Log(L" create .. OK");
    return true;
  }
  const DWORD error = ::GetLastError();
  // Access denied or busy is read as the name already being taken by another pipe.
  Log(L" create .. Fail, GetLastError() = " + std::to_wstring(error) +
      (error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY
           ? L": a pipe of that name exists already, the assistant is not started"
           : L""));
  return false;
}

bool CAssistantClient::StartAssistant(HWND window) {
  wchar_t parameters[32];
  // The window handle is passed as a signed decimal int. The 32-character buffer holds "/assistant
  // " plus the longest int.
  std::swprintf(parameters, 32, L"/assistant %d",
                static_cast<int>(reinterpret_cast<intptr_t>(window)));
  const std::wstring folder = core::TemporaryFolder();
  Log(L"Run LauncherAssistant .. ", false);
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  // A null verb opens the file normally, while "runas" asks for elevation.
  info.lpVerb = core::IsAdministrator() ? nullptr : L"runas";
  info.lpFile = copyPath_.c_str();
  info.lpParameters = parameters;
  info.lpDirectory = folder.c_str();
  info.nShow = SW_HIDE;
  const BOOL started = ::ShellExecuteExW(&info);
  // SEE_MASK_NOCLOSEPROCESS makes ShellExecuteExW return the process handle. That handle is kept
  // so ClientIsAssistant and CancelAssistant can use it.
  process_.Reset(started ? info.hProcess : nullptr);
  Log(process_.IsValid() ? L"OK" : L"Fail, GetLastError() = " + std::to_wstring(::GetLastError()));
  // Without a process, nobody will connect, so the pipe is closed.
  if (!process_.IsValid()) pipe_.Close();
  return process_.IsValid();
}

// Only the process this launcher started gets the command.
bool CAssistantClient::ClientIsAssistant() {
  ULONG client = 0;
  const DWORD assistant = ProcessId();
  // When the query fails, client becomes 0. Because assistant must also be non-zero, two zeros
  // never match.
  if (!::GetNamedPipeClientProcessId(pipe_.Handle(), &client)) client = 0;
  if (assistant && client == assistant) return true;
  Log(L"::eLauncherCmd_Init .. error: the pipe's client is process " + std::to_wstring(client) +
      L", not the assistant (process " + std::to_wstring(assistant) + L"), nothing sent");
  pipe_.Close();
  return false;
}

CAssistantClient::InitOutcome CAssistantClient::OnInitResult(WPARAM wParam, LPARAM lParam,
                                                             const AssistantInputs& inputs) {
  Log(L"OnUserMessage: eWindowsMessage_LauncherAssistantInitResult");
  // A non-zero lParam means the assistant could not open the pipe, and wParam then holds its error
  // code.
  if (lParam != 0) {
    wchar_t text[80];
    std::swprintf(text, 80, L" .. error: CntOpenPipe, GetLastError() = %d",
                  static_cast<int>(wParam));
    Log(L"::eLauncherCmd_Init");
    Log(text);
    pipe_.Close();
    return InitOutcome::Failed;
  }
  if (connected_) {
    // The command went once; a second report (from anyone) changes nothing.
    Log(L"::eLauncherCmd_Init .. already connected, ignored");
    return InitOutcome::Sent;
  }
  // connected_ is set only after the client has been checked, so a rejected connection does not
  // block the real one.
  if (!pipe_.IsOpen() || !ClientIsAssistant()) return InitOutcome::Failed;
  connected_ = true;
  // The progress code cannot be sent as a command.
  if (command_ == core::kAssistantProgress) {
    Log(CommandText(command_) + L" .. error: unknown eLauncherCmd");
    pipe_.Close();
    return InitOutcome::Failed;
  }
  // Any other word is sent: the assistant answers an unknown one with
  // UnknownPipeCmd.
  Log(CommandText(command_) + (core::LauncherCmdName(command_)
                                   ? L" .. OK"
                                   : L" .. error: unknown eLauncherCmd"));
  bool prepared = true;
  // prepared stays true when the command needs no data or the data was filled, so a failed write
  // in that case is reported as Failed.
  if (SendCommand(inputs, &prepared)) return InitOutcome::Sent;
  return prepared ? InitOutcome::Failed : InitOutcome::NotPrepared;
}

bool CAssistantClient::SendCommand(const AssistantInputs& inputs, bool* prepared) {
  // InstallKB is sent as the bare command word, with no data after it.
  if (command_ == core::eLauncherCmd_InstallKB)
    return pipe_.Write(&command_, sizeof command_);
  AssistantInputs filled = inputs;
  // For SetLongName the program icons are created whatever the inputs say.
  if (command_ == core::eLauncherCmd_SetLongName) filled.iconCreatePrograms = true;
  AssistantData data;
  *prepared = FillDataForAssistant(filled, log_, data);
  return *prepared && SendDataToAssistant(command_, data, pipe_, log_);
}

CAssistantClient::WorkResult CAssistantClient::OnWorkResult(WPARAM wParam, LPARAM lParam) {
  WorkResult result;
  result.command = static_cast<uint32_t>(wParam);
  result.error = static_cast<uint32_t>(lParam);
  // For a progress report, lParam holds the percent and the pipe stays open.
  if (result.command == core::kAssistantProgress) {
    result.progress = true;
    return result;
  }
  Log(L"OnUserMessage: eWindowsMessage_LauncherAssistantWorkResult");
  // Any final result closes the pipe, even one with an unknown command.
  pipe_.Close();
  result.known = core::LauncherCmdName(result.command) != nullptr;
  if (!result.known) {
    Log(L"error: unknown eLauncherCmd");
    return result;
  }
  Log(CommandText(result.command) +
      (result.error ? std::wstring(L" .. error: ") + core::AssistantErrorName(result.error)
                    : std::wstring(L" .. OK")));
  return result;
}

bool CAssistantClient::CancelAssistant() {
  if (!process_.IsValid()) return false;
  Log(L"Sending cancel to launcher assistant");
  const uint32_t word = core::kAssistantCancelWord;
  // The cancel word is written only while the pipe is open. The wait and the closing of the handle
  // happen either way, so ProcessId returns 0 afterwards.
  if (pipe_.IsOpen()) pipe_.Write(&word, sizeof word);
  const bool ended = ::WaitForSingleObject(process_.Get(), kCancelWaitMs) == WAIT_OBJECT_0;
  process_.Close();
  return ended;
}

}  // namespace logic
