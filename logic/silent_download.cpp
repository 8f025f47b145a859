// The silent download: which launcher of an installation downloads, the
// pipe question between two of them, hiding in the tray and coming back.
#include <windows.h>

#include "core/config/executable_crc.h"
#include "core/handle.h"
#include "logic/client_launch.h"
#include "logic/client_session.h"
#include "logic/decisions.h"
#include "logic/messages.h"
#include "skin/localisation/string_numbers.h"
#include "skin/localisation/text_format.h"

namespace logic {
namespace {

// The pipe's in and out buffer sizes, although an answer is a single byte.
const DWORD kSilentPipeBufferBytes = 1024;
// Bounds each SendMessageTimeoutW to another launcher's window; with SMTO_ABORTIFHUNG, a hung
// window makes the call return early.
const UINT kOtherLauncherTimeoutMs = 5000;
// How long ReadAnswerByte waits for the byte once the sent message has returned.
const DWORD kAnswerWaitMs = 1000;

// Both sides build the name from the asked launcher's process id: QueryOtherLauncher uses the
// other process's id, and AnswerSilentDownload uses its own dialog's process, so process 4242
// meets on the name ending "_4242".
std::wstring SilentPipeName(DWORD processId) {
  return L"\\\\.\\pipe\\launcher_silent_" + std::to_wstring(static_cast<int>(processId));
}

// The answer is written before the sent question returns; a window that
// did not answer (not the dialog) has written nothing, so the read never
// waits longer than a moment.
bool ReadAnswerByte(HANDLE pipe, unsigned char* byte) {
  // The pipe was made with FILE_FLAG_OVERLAPPED, so the read needs an OVERLAPPED with its own
  // manual-reset event, created unsignalled.
  core::CScopedHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.IsValid()) return false;
  OVERLAPPED overlapped = {};
  overlapped.hEvent = event.Get();
  DWORD read = 0;
  // A byte already in the pipe makes ReadFile succeed at once; it then falls through to
  // GetOverlappedResult, which returns straight away.
  if (!::ReadFile(pipe, byte, 1, nullptr, &overlapped)) {
    if (::GetLastError() != ERROR_IO_PENDING) return false;
    // On timeout the read is cancelled, and its end is waited for, so the kernel no longer uses
    // the local OVERLAPPED or event when they go.
    if (::WaitForSingleObject(event.Get(), kAnswerWaitMs) != WAIT_OBJECT_0) {
      ::CancelIo(pipe);
      ::GetOverlappedResult(pipe, &overlapped, &read, TRUE);
      return false;
    }
  }
  // True only when exactly one byte arrived.
  return ::GetOverlappedResult(pipe, &overlapped, &read, TRUE) && read == 1;
}

}  // namespace

// Collects facts about this start and the other launchers of the same executable, and
// DecideSilentDownloadMode picks the mode from them.
SilentDownloadMode CClientSession::DecideStartMode() {
  SilentModeFacts facts;
  facts.uninstaller = context_.Mode() == core::rmUninstaller;
  facts.restart = context_.flags.restart;
  facts.silentAllowed = context_.config.installer.silentDownload;
  for (DWORD id : ProcessesRunning(core::ModulePath(), false)) {
    // Only the first other launcher is asked; further ones only raise the count, which then
    // exceeds 1.
    if (++facts.otherLaunchers > 1) continue;
    // Counts as not silent unless one of its windows answers; when several windows answer, the
    // last answer wins.
    facts.otherNotSilent = true;
    Log(L"Searching for launcher windows...");
    for (HWND window : TopLevelWindowsOf(id)) {
      bool notSilent = true;
      if (QueryOtherLauncher(window, id, &notSilent)) facts.otherNotSilent = notSilent;
    }
  }
  silentMode_ = DecideSilentDownloadMode(facts);
  // The names are indexed by the mode's value, so they must follow its order 0, 1, 2.
  static const wchar_t* const kNames[] = {L"sdmRun", L"sdmFull", L"sdmExit"};
  Log(std::wstring(L"SilentDownloadMode == ") + kNames[silentMode_]);
  return silentMode_;
}

// Asks one window of the other launcher whether it downloads silently: it
// writes one byte into a pipe named after its process while this launcher
// waits for the sent message. False when it did not answer.
bool CClientSession::QueryOtherLauncher(HWND window, DWORD processId, bool* notSilent) {
  // The pipe must exist before the message is sent, because the other launcher opens it and writes
  // its byte while it handles the message.
  core::CScopedFileHandle pipe(::CreateNamedPipeW(
      SilentPipeName(processId).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_BYTE | PIPE_WAIT, 1, kSilentPipeBufferBytes, kSilentPipeBufferBytes, 0, nullptr));
  if (!pipe.IsValid()) {
    Log(L"OnEnumSilentDownloadLauncherWindow: CreatePipe .. fail");
    return false;
  }
  bool answered = false;
  DWORD_PTR result = 0;
  // Returns only after the window has handled the message or the 5000 ms have passed; a failed or
  // timed-out send leaves answered false.
  if (::SendMessageTimeoutW(window, core::eWindowsMessage_QuerySilentDownload, 0, 0,
                            SMTO_BLOCK | SMTO_ABORTIFHUNG, kOtherLauncherTimeoutMs, &result)) {
    unsigned char silent = 0;
    answered = ReadAnswerByte(pipe.Get(), &silent);
    // A 0 byte means not silent; any other byte means silent.
    if (answered) *notSilent = silent == 0;
  }
  ::FlushFileBuffers(pipe.Get());
  ::DisconnectNamedPipe(pipe.Get());
  return answered;
}

// The other side of QueryOtherLauncher: runs while this launcher's window handles the sent
// question.
void CClientSession::AnswerSilentDownload() {
  Log(L"AnswerSilentDownload()");
  DWORD processId = 0;
  ::GetWindowThreadProcessId(n_.view->Window(), &processId);
  // OPEN_EXISTING fails when no asker created the pipe; that is logged and nothing is written.
  core::CScopedFileHandle pipe(::CreateFileW(SilentPipeName(processId).c_str(), GENERIC_WRITE, 0,
                                             nullptr, OPEN_EXISTING, 0, nullptr));
  if (!pipe.IsValid()) {
    Log(L"AnswerSilentDownload() : OpenPipe .. fail");
    return;
  }
  // Matches the reading in QueryOtherLauncher: 1 for silent, 0 for not.
  const unsigned char silent = silent_ ? 1 : 0;
  DWORD written = 0;
  if (!::WriteFile(pipe.Get(), &silent, 1, &written, nullptr) || written != 1)
    Log(L"AnswerSilentDownload() : SendPipe .. fail");
}

// With show false, posts SilentDownloadOff to every window of each process of this executable
// without waiting, and only when the configuration allows silent downloads. With show true, each
// window of each process of the installation's Launcher.exe gets ShowLauncher, and then that
// executable's processes are killed.
bool CClientSession::NotifyOtherLaunchers(bool show) {
  if (!show) {
    if (!context_.config.installer.silentDownload) return true;
    for (DWORD id : ProcessesRunning(core::ModulePath(), false))
      for (HWND window : TopLevelWindowsOf(id))
        ::PostMessageW(window, core::eWindowsMessage_SilentDownloadOff, 0, 0);
    return true;
  }
  const std::wstring launcher = context_.installFolder + L"\\Launcher.exe";
  for (DWORD id : ProcessesRunning(launcher, false)) {
    for (HWND window : TopLevelWindowsOf(id)) {
      DWORD_PTR result = 0;
      ::SendMessageTimeoutW(window, core::eWindowsMessage_ShowLauncher, 0, 0,
                            SMTO_BLOCK | SMTO_ABORTIFHUNG, kOtherLauncherTimeoutMs, &result);
    }
    // KillProcesses runs once per process found, and the first failure makes the result false.
    if (!KillProcesses(launcher)) return false;
  }
  return true;
}

// Calls that do not change the state do nothing.
void CClientSession::SetSilentDownload(bool silent) {
  if (silent == silent_) return;
  Log(silent ? L"SetSilentDownload(true);" : L"SetSilentDownload(false);");
  // A launcher started by the client and not marked critical goes to the tray without starting or
  // raising the client.
  const bool byClientOnly = context_.flags.startedByClient && !context_.flags.startedByClientCritical;
  // A running client window is looked for only outside debug and multi-run modes; otherwise a new
  // client is always run.
  const bool searchClients = !context_.config.debugMode && !context_.config.multiRun;
  if (silent) {
    silent_ = true;
    if (!byClientOnly) {
      ::SetCurrentDirectoryW((context_.installFolder + L"\\").c_str());
      HWND client = FindClientWindow();
      // A new client is run when searching is off or no client window exists; an existing one is
      // brought to the front instead.
      if (!searchClients || !client) RunClient();
      else BringToFront(client);
    }
    ShowTrayIcon(true);
    ::ShowWindow(n_.view->Window(), SW_HIDE);
    windowShown_ = false;
    return;
  }

  HWND client = FindClientWindow();
  if (client && searchClients) BringToFront(client);
  SilentOffFacts facts;
  // The client start counts as over once the run thread has ended, or when the client started this
  // launcher.
  facts.clientStartOver = clientStart_ == ClientStart::kDone || context_.flags.startedByClient;
  facts.silentDone = silentProgress_ != SilentProgress::kRunning;
  facts.mode = silentMode_;
  facts.clientStarting = clientStart_ == ClientStart::kStarting;
  facts.clientStartFailed = clientStart_ == ClientStart::kFailed;
  facts.clientWindow = client != nullptr;
  // kIgnore leaves silent_ true, so the launcher stays in the tray.
  switch (DecideSilentOff(facts)) {
    case SilentOff::kRestartLauncher:
      silent_ = false;
      ShowTrayBalloon(false);
      RestartLauncher(L"Launcher.exe");
      break;
    case SilentOff::kContinueInForeground:
      silent_ = false;
      Log(facts.clientStartFailed ? L"  .. run client error, setUnpack()" : L"  .. setUnpack()");
      ShowTrayIcon(false);
      ShowLauncherWindow(true);
      // Passes whether the silent download had finished, rather than only ended.
      n_.update->RequestUnpackFinish(silentProgress_ == SilentProgress::kFinished);
      break;
    case SilentOff::kIgnore:
      Log(L"  .. ignore");
      break;
  }
  // After any attempt to leave silent mode, a launcher started by the client becomes critical, so
  // byClientOnly is false from then on and a later silent start runs or raises the client.
  if (context_.flags.startedByClient) context_.flags.startedByClientCritical = true;
}

void CClientSession::ShowLauncherWindow(bool show) {
  HWND dialog = n_.view->Window();
  if (dialog) {
    ::ShowWindow(dialog, show ? SW_SHOW : SW_HIDE);
    if (show) {
      // Attaching to the foreground window's input thread lets SetForegroundWindow take effect
      // while another thread's window is in front; the threads are detached again afterwards.
      const DWORD foreground = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
      const DWORD own = ::GetCurrentThreadId();
      const bool attach = foreground && foreground != own;
      if (attach) ::AttachThreadInput(own, foreground, TRUE);
      ::BringWindowToTop(dialog);
      ::SetForegroundWindow(dialog);
      if (attach) ::AttachThreadInput(own, foreground, FALSE);
    }
  }
  // The flag follows the request even when there is no dialog.
  windowShown_ = show;
}

void CClientSession::OnClientStartTimeout() {
  clientStart_ = ClientStart::kFailed;
  // clientStart_ is already kFailed, so DecideSilentOff sees the failed start.
  if (silent_) {
    SetSilentDownload(false);
    return;
  }
  // Other launchers are told that silent download is off only when no client is running.
  if (context_.config.installer.silentDownload && !IsClientRunning()) NotifyOtherLaunchers(false);
  const std::wstring text =
      skin::FormatString(skin::kStrClientStartTooLong, context_.config.fullNameWide);
  n_.view->ShowMessageBoxText(text, kBoxQuit, MB_OK, false, 0);
}

void CClientSession::OnExitRequest(WPARAM reason) {
  switch (reason) {
    case core::eExit_RunThread:
      Log(L"Exit .. runThread");
      clientStart_ = ClientStart::kDone;
      break;
    case core::eExit_SilentDownload:
      Log(L"Exit .. silentDownload");
      // Only a running silent download becomes kEnded; a finished one stays kFinished.
      if (silentProgress_ == SilentProgress::kRunning) silentProgress_ = SilentProgress::kEnded;
      break;
    case core::eExit_SilentDownloadFinish:
      Log(L"Exit .. silentDownload_finish");
      silentProgress_ = SilentProgress::kFinished;
      break;
    default:
      break;
  }
  // Each exit reason is recorded first, then DecideExit weighs the whole state; kWait leaves the
  // launcher running until a later exit request.
  ExitFacts facts;
  facts.startedByClient = context_.flags.startedByClient;
  facts.silent = silent_;
  facts.clientRunDone = clientStart_ == ClientStart::kDone;
  facts.silentDone = silentProgress_ != SilentProgress::kRunning;
  facts.silentFinished = silentProgress_ == SilentProgress::kFinished;
  switch (DecideExit(facts)) {
    case ExitStep::kQuit:
      n_.launcher->Quit();
      break;
    case ExitStep::kShowBalloon:
      ShowTrayBalloon(true);
      break;
    case ExitStep::kWait:
      break;
  }
}

void CClientSession::OnShowLauncher() {
  ShowTrayIcon(false);
  ShowLauncherWindow(true);
}

void CClientSession::TogglePause() {
  // Pausing only flips the flag here; unpausing also resumes the download.
  paused_ = !paused_;
  if (!paused_) n_.update->ResumeDownload();
}

}  // namespace logic
