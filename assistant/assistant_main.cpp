#include "assistant/assistant_main.h"

#include <cwchar>

#include "assistant/assistant.h"
#include "core/assistant_protocol.h"
#include "core/config/executable_crc.h"
#include "core/messages.h"

namespace assistant {

namespace {
// How long the end waits for the watcher after cancelling its read, and in
// how many attempts: a cancel that comes just before the read begins misses
// it, so it is repeated.
const DWORD kWatcherStopMs = 1000;
const DWORD kWatcherCancelAttempts = 10;
}  // namespace

int RunAssistant(HWND launcherWindow) {
  CAssistant assistant(launcherWindow);
  return assistant.Run();
}

void CCancelWatcher::Run() {
  uint32_t word = 0;
  while (!StopSignalled() && owner_.Pipe().ReadExact(&word, sizeof word)) {
    if (word == core::kAssistantCancelWord) {
      owner_.SetCancelled();
      return;
    }
  }
}

int CAssistant::Run() {
  OpenLog();
  Log(L"launcherAssistant started");
  Log(std::wstring(L"Command line: ") + ::GetCommandLineW());
  if (!ConnectToLauncher()) return 0;
  SendToLauncher(core::eWindowsMessage_LauncherAssistantInitResult, ::GetCurrentProcessId(), 0);

  const uint32_t error = ReadAssistantRequest(
      [this](void* buffer, DWORD length) { return pipe_.ReadExact(buffer, length); }, request_);
  LogRequest();
  if (error) {
    SetLastAssistantError(error);
    SendToLauncher(core::eWindowsMessage_LauncherAssistantWorkResult, request_.command, error);
    Finish();
    return 0;
  }
  watcher_.Start();
  if (RunCommand())
    SendToLauncher(core::eWindowsMessage_LauncherAssistantWorkResult, request_.command, lastError_);
  Finish();
  return 0;
}

void CAssistant::OpenLog() {
  log_.SetUtf8(true);
  log_.SetFlushEachWrite(true);
  log_.Open((core::ModulePath() + L".log").c_str());
}

void CAssistant::Log(const std::wstring& text, bool newLine) { log_.WriteLine(text, newLine); }

bool CAssistant::ConnectToLauncher() {
  const std::wstring name = core::AssistantPipeName(core::ModulePath());
  Log(L"OpenPipe '" + name + L"' - ", false);
  if (!pipe_.Connect(name)) {
    const DWORD error = ::GetLastError();
    Log(L"fail");
    SendToLauncher(core::eWindowsMessage_LauncherAssistantInitResult, error, core::CntOpenPipe);
    return false;
  }
  Log(L"ok");
  if (ServerIsLauncher()) return true;
  // Whoever made a pipe of that name first is not owed obedience.
  SendToLauncher(core::eWindowsMessage_LauncherAssistantInitResult, ERROR_ACCESS_DENIED, core::CntOpenPipe);
  pipe_.Close();
  Log(L"Pipe closed");
  return false;
}

// The pipe's server must be the process that owns the launcher window named
// on the command line.
bool CAssistant::ServerIsLauncher() {
  ULONG server = 0;
  if (!::GetNamedPipeServerProcessId(pipe_.Handle(), &server)) {
    Log(L"Pipe server unknown, GetLastError() = " + std::to_wstring(::GetLastError()) +
        L": nothing read");
    return false;
  }
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window_, &owner);
  if (owner && owner == server) return true;
  Log(L"Pipe server is process " + std::to_wstring(server) + L", the launcher window belongs to " +
      (owner ? L"process " + std::to_wstring(owner) : std::wstring(L"no process")) +
      L": nothing read");
  return false;
}

void CAssistant::LogRequest() {
  Log(L"Received " + std::to_wstring(request_.bytes.size()) + L" bytes:");
  for (const std::wstring& row : HexRows(request_.bytes)) Log(row);
}

void CAssistant::SetLastAssistantError(uint32_t error) {
  wchar_t text[96];
  std::swprintf(text, 96, L"setLastAssistantError: error = %d, lastError = %d",
                static_cast<int>(error), static_cast<int>(::GetLastError()));
  Log(text);
  lastError_ = error;
}

void CAssistant::ReportProgress(int percent) {
  if (throttle_.ShouldSend(percent, ::GetTickCount()))
    SendToLauncher(core::eWindowsMessage_LauncherAssistantWorkResult, core::kAssistantProgress, percent);
}

void CAssistant::SendToLauncher(UINT message, WPARAM wParam, LPARAM lParam) {
  ::SendNotifyMessageW(window_, message, wParam, lParam);
}

void CCancelWatcher::OnStopSignalled() {
  if (Handle()) ::CancelSynchronousIo(Handle());
}

// The watcher's read is cancelled (the launcher normally closes its end on
// the result first), then the pipe is closed. A watcher still in its read
// keeps the pipe: closing a handle under a synchronous read may block.
void CAssistant::Finish() {
  bool stopped = false;
  for (DWORD attempt = 0; attempt < kWatcherCancelAttempts && !stopped; ++attempt)
    stopped = watcher_.Stop(kWatcherStopMs / kWatcherCancelAttempts);
  if (!stopped) {
    Log(L"Cancel watcher did not end within " + std::to_wstring(kWatcherStopMs) +
        L" ms; the pipe stays open until the process ends");
    return;
  }
  pipe_.Close();
  Log(L"Pipe closed");
}

}  // namespace assistant
