// The silent download: which launcher of an installation downloads, the
// pipe question between two of them, hiding in the tray and coming back.
#include <windows.h>

#include "core/config/executable_crc.h"
#include "core/handle.h"
#include "logic/client_launch.h"
#include "logic/logic.h"
#include "logic/messages.h"
#include "skin/localisation/current_language.h"

namespace logic {
namespace {

const DWORD kSilentPipeBufferBytes = 1024;
const UINT kOtherLauncherTimeoutMs = 5000;
const DWORD kAnswerWaitMs = 1000;

std::wstring SilentPipeName(DWORD processId) {
  return L"\\\\.\\pipe\\launcher_silent_" + std::to_wstring(static_cast<int>(processId));
}

// The answer is written before the sent question returns; a window that
// did not answer (not the dialog) has written nothing, so the read never
// waits longer than a moment.
bool ReadAnswerByte(HANDLE pipe, unsigned char* byte) {
  core::CScopedHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.IsValid()) return false;
  OVERLAPPED overlapped = {};
  overlapped.hEvent = event.Get();
  DWORD read = 0;
  if (!::ReadFile(pipe, byte, 1, nullptr, &overlapped)) {
    if (::GetLastError() != ERROR_IO_PENDING) return false;
    if (::WaitForSingleObject(event.Get(), kAnswerWaitMs) != WAIT_OBJECT_0) {
      ::CancelIo(pipe);
      ::GetOverlappedResult(pipe, &overlapped, &read, TRUE);
      return false;
    }
  }
  return ::GetOverlappedResult(pipe, &overlapped, &read, TRUE) && read == 1;
}

}  // namespace

SilentDownloadMode CLogic::DecideSilentDownloadMode() {
  int others = 0;
  for (DWORD id : ProcessesRunning(core::ModulePath(), false)) {
    if (++others > 1) continue;
    otherLauncherPid_ = id;
    otherNotSilent_ = true;
    LogLine(L"Searching for launcher windows...");
    for (HWND window : TopLevelWindowsOf(id)) QueryOtherLauncher(window);
  }
  SilentDownloadMode mode;
  if (runMode_.mode == core::rmUninstaller || restart_ || others == 0) mode = sdmFull;
  else if (others == 1 && !otherNotSilent_ && config_.installer.silentDownload) mode = sdmRun;
  else mode = sdmExit;
  static const wchar_t* const kNames[] = {L"sdmRun", L"sdmFull", L"sdmExit"};
  LogLine(std::wstring(L"SilentDownloadMode == ") + kNames[mode]);
  return mode;
}

// Asks one window of the other launcher whether it downloads silently: it
// writes one byte into a pipe named after its process while this launcher
// waits for the sent message.
void CLogic::QueryOtherLauncher(HWND window) {
  core::CScopedFileHandle pipe(::CreateNamedPipeW(
      SilentPipeName(otherLauncherPid_).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_BYTE | PIPE_WAIT, 1, kSilentPipeBufferBytes, kSilentPipeBufferBytes, 0, nullptr));
  if (!pipe.IsValid()) {
    LogLine(L"OnEnumSilentDownloadLauncherWindow: CreatePipe .. fail");
    return;
  }
  DWORD_PTR result = 0;
  if (::SendMessageTimeoutW(window, core::eWindowsMessage_QuerySilentDownload, 0, 0,
                            SMTO_BLOCK | SMTO_ABORTIFHUNG, kOtherLauncherTimeoutMs, &result)) {
    unsigned char silent = 0;
    if (ReadAnswerByte(pipe.Get(), &silent)) otherNotSilent_ = silent == 0;
  }
  ::FlushFileBuffers(pipe.Get());
  ::DisconnectNamedPipe(pipe.Get());
}

void CLogic::AnswerSilentDownload() {
  LogLine(L"AnswerSilentDownload()");
  DWORD processId = 0;
  ::GetWindowThreadProcessId(dialog_.Window(), &processId);
  core::CScopedFileHandle pipe(::CreateFileW(SilentPipeName(processId).c_str(), GENERIC_WRITE, 0,
                                             nullptr, OPEN_EXISTING, 0, nullptr));
  if (!pipe.IsValid()) {
    LogLine(L"AnswerSilentDownload() : OpenPipe .. fail");
    return;
  }
  const unsigned char silent = silent_ ? 1 : 0;
  DWORD written = 0;
  if (!::WriteFile(pipe.Get(), &silent, 1, &written, nullptr) || written != 1)
    LogLine(L"AnswerSilentDownload() : SendPipe .. fail");
}

bool CLogic::NotifyOtherLaunchers(bool show) {
  if (!show) {
    if (!config_.installer.silentDownload) return true;
    for (DWORD id : ProcessesRunning(core::ModulePath(), false))
      for (HWND window : TopLevelWindowsOf(id))
        ::PostMessageW(window, core::eWindowsMessage_SilentDownloadOff, 0, 0);
    return true;
  }
  const std::wstring launcher = installFolder_ + L"\\Launcher.exe";
  for (DWORD id : ProcessesRunning(launcher, false)) {
    for (HWND window : TopLevelWindowsOf(id)) {
      DWORD_PTR result = 0;
      ::SendMessageTimeoutW(window, core::eWindowsMessage_ShowLauncher, 0, 0,
                            SMTO_BLOCK | SMTO_ABORTIFHUNG, kOtherLauncherTimeoutMs, &result);
    }
    if (!KillProcessesByPath(launcher)) return false;
  }
  return true;
}

void CLogic::SetSilentDownload(bool silent) {
  if (silent == silent_) return;
  LogLine(silent ? L"SetSilentDownload(true);" : L"SetSilentDownload(false);");
  const bool byClientOnly = startedByClient_ && !startedByClientCritical_;
  const bool searchClients = !config_.debugMode && !config_.multiRun;
  if (silent) {
    silent_ = true;
    if (!byClientOnly) {
      ::SetCurrentDirectoryW((installFolder_ + L"\\").c_str());
      HWND client = FindClientWindow();
      if (!searchClients || !client) RunClient();
      else BringToFront(client);
    }
    ShowTrayIcon(true);
    ::ShowWindow(dialog_.Window(), SW_HIDE);
    windowShown_ = false;
    return;
  }

  HWND client = FindClientWindow();
  if (client && searchClients) BringToFront(client);
  if ((clientRunDone_ || startedByClient_) && silentDone_) {
    silent_ = false;
    ShowTrayBalloon(false);
    RestartLauncher(L"Launcher.exe");
  } else if (silentMode_ == sdmFull && !clientStarting_ && (clientStartFailed_ || !client)) {
    silent_ = false;
    LogLine(clientStartFailed_ ? L"  .. run client error, setUnpack()" : L"  .. setUnpack()");
    ShowTrayIcon(false);
    ShowLauncherWindow(true);
    if (!unpackFinishRequested_) {
      unpackFinishRequested_ = true;
      RequestUnpackFinish();
    }
  } else {
    LogLine(L"  .. ignore");
  }
  if (startedByClient_) startedByClientCritical_ = true;
}

void CLogic::ShowLauncherWindow(bool show) {
  HWND dialog = dialog_.Window();
  if (dialog) {
    ::ShowWindow(dialog, show ? SW_SHOW : SW_HIDE);
    if (show) {
      const DWORD foreground = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
      const DWORD own = ::GetCurrentThreadId();
      const bool attach = foreground && foreground != own;
      if (attach) ::AttachThreadInput(own, foreground, TRUE);
      ::BringWindowToTop(dialog);
      ::SetForegroundWindow(dialog);
      if (attach) ::AttachThreadInput(own, foreground, FALSE);
    }
  }
  windowShown_ = show;
}

void CLogic::OnClientStartTimeout() {
  clientStarting_ = false;
  clientStartFailed_ = true;
  if (silent_) {
    SetSilentDownload(false);
    return;
  }
  if (config_.installer.silentDownload && !IsClientRunning()) NotifyOtherLaunchers(false);
  std::wstring text = skin::GetString(23);
  const size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, config_.fullNameWide);
  ShowMessageBoxText(text, 0, MB_OK, true);
}

}  // namespace logic
