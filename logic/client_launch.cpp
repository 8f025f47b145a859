// Starting the game client and watching its start; finding a running client
// of this brand; ending processes; the launcher's restart of itself.
#include "logic/client_launch.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "core/config/executable_crc.h"
#include "core/config/slots.h"
#include "core/handle.h"
#include "core/quoted_command.h"
#include "core/text.h"
#include "logic/logic.h"
#include "logic/messages.h"

namespace logic {
namespace {

// The client sets this event once it has started.
const wchar_t kClientStartedEvent[] = L"{E44BFF50-25BA-49A3-9C71-EBC1AAC8D22E}";
const DWORD kClientStartWatchMs = 120000;
// WM_COPYDATA identifier of the question "are you the client of this brand?".
const ULONG_PTR kClientIdentifyId = 1000;
const UINT kClientAnswerTimeoutMs = 5000;
// How long KillProcessesByPath waits for a terminated process to go.
const DWORD kKillWaitMs = 5000;

// What the start thread owns: copies, never CLogic itself.
struct ClientStart {
  HWND dialog;
  std::wstring commandLine;
  std::wstring executable;  // the file the command line starts; a client too
                            // slow to start is ended by this path
};

DWORD WINAPI ClientStartThread(void* parameter) {
  std::unique_ptr<ClientStart> start(static_cast<ClientStart*>(parameter));
  core::CScopedHandle started(::CreateEventW(nullptr, TRUE, FALSE, kClientStartedEvent));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::wstring commandLine = start->commandLine;
  if (!::CreateProcessW(start->executable.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
    ::PostMessageW(start->dialog, core::eWindowsMessage_ClientStartTimeout, 0, 0);
    return 0;
  }
  // The client runs on its own; only its start event is watched.
  core::CScopedProcessInformation{process};
  const bool signalled =
      started.IsValid() && ::WaitForSingleObject(started.Get(), kClientStartWatchMs) == WAIT_OBJECT_0;
  started.Close();
  if (signalled) {
    ::PostMessageW(start->dialog, core::eWindowsMessage_ExitRequest, core::eExit_RunThread, 0);
  } else {
    KillProcesses(start->executable);
    ::PostMessageW(start->dialog, core::eWindowsMessage_ClientStartTimeout, 0, 0);
  }
  return 0;
}

struct WindowSearch {
  const CLogic* logic;
  std::wstring windowClass;
  std::string brand;  // narrow, sent with its terminating zero
  HWND found = nullptr;
};

std::wstring SlotText(core::Slot slot) { return core::AnsiToWide(core::SlotValue(slot)); }

}  // namespace

std::wstring BuildClientCommandLine(const ClientCommandParts& parts) {
  std::wstring line = core::QuotedCommand(
      parts.installFolder + L"\\" + parts.clientProcess,
      parts.clientArguments.empty() ? std::wstring() : L" " + parts.clientArguments);
  line += L" -server " + parts.server;
  line += parts.appIdArgument;
  if (!parts.affiliateId.empty()) line += L" -affiliateid " + parts.affiliateId;
  if (!parts.referrerId.empty()) line += L" -referrerid " + parts.referrerId;
  if (!parts.promoCode.empty()) line += L" -promocode " + parts.promoCode;
  if (parts.updatePath.find(L"games-launcher") != std::wstring::npos) line += L" -localRun";
  return line;
}

bool KillProcesses(const std::wstring& path) {
  bool all = true;
  for (DWORD id : ProcessesRunning(path, false)) {
    core::CScopedHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    if (!process.IsValid() || !::TerminateProcess(process.Get(), 1)) {
      all = false;
      continue;
    }
    ::WaitForSingleObject(process.Get(), kKillWaitMs);
  }
  return all;
}

std::wstring CLogic::ClientCommandLine() const {
  ClientCommandParts parts;
  parts.installFolder = installFolder_;
  parts.clientProcess = core::Utf8ToWide(config_.clientProcess);
  parts.clientArguments = core::Utf8ToWide(config_.clientArguments);
  parts.server = core::Utf8ToWide(urlSelector_.SelectedUrl());
  parts.appIdArgument = appIdArgument_;
  parts.affiliateId = SlotText(core::AFFILIATE_ID);
  parts.referrerId = SlotText(core::REFERRER_ID);
  parts.promoCode = SlotText(core::PROMOCODE);
  parts.updatePath = core::Utf8ToWide(config_.updatePath);
  return BuildClientCommandLine(parts);
}

bool CLogic::RunClient() {
  LogLine(L"RunClient()");
  StoreClientUpdateData();
  const std::wstring commandLine = ClientCommandLine();
  HWND client = FindClientWindow();
  if (client && !config_.debugMode && !config_.multiRun) {
    BringToFront(client);
    return true;
  }
  clientStartFailed_ = false;
  LogLine(L"RunClient() : CreateThread");
  auto start = std::make_unique<ClientStart>(ClientStart{
      dialog_.Window(), commandLine,
      installFolder_ + L"\\" + core::Utf8ToWide(config_.clientProcess)});
  const core::CScopedHandle thread(
      ::CreateThread(nullptr, 0, ClientStartThread, start.get(), 0, nullptr));
  clientStarting_ = thread.IsValid();
  // The thread owns its copies from here.
  if (clientStarting_) (void)start.release();
  LogLine(clientStarting_ ? L"  .. ok" : L"  .. fail");
  return true;
}

BOOL CALLBACK CLogic::OnEnumClientWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  wchar_t name[1024] = L"";
  ::GetClassNameW(window, name, 1024);
  if (search->windowClass != name) return TRUE;
  search->logic->LogLine(L"Found client window, checking Id... ", false);
  COPYDATASTRUCT data = {};
  data.dwData = kClientIdentifyId;
  data.cbData = static_cast<DWORD>(search->brand.size() + 1);
  data.lpData = const_cast<char*>(search->brand.c_str());
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_BLOCK | SMTO_ABORTIFHUNG, kClientAnswerTimeoutMs, &answer)) {
    wchar_t text[64];
    std::swprintf(text, 64, L"failed to send message, error code = %u.",
                  static_cast<unsigned>(::GetLastError()));
    search->logic->LogLine(text);
    return TRUE;
  }
  if (answer == 0) {
    search->logic->LogLine(L"doesn't match.");
    return TRUE;
  }
  search->logic->LogLine(L"match.");
  search->found = window;
  return FALSE;
}

HWND CLogic::FindClientWindow() {
  LogLine(L"Searching for client windows...");
  WindowSearch search{this, config_.clientWindowClass, config_.shortName};
  ::EnumWindows(&CLogic::OnEnumClientWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void CLogic::BringToFront(HWND window) {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  if (::GetWindowPlacement(window, &placement)) {
    placement.showCmd = SW_RESTORE;
    ::SetWindowPlacement(window, &placement);
  }
  ::SetForegroundWindow(window);
  clientRunDone_ = true;
}

bool CLogic::IsClientRunning() {
  return !ProcessesRunning(installFolder_ + L"\\" + core::Utf8ToWide(config_.clientProcess), true)
              .empty();
}

bool CLogic::KillProcessesByPath(const std::wstring& path) { return KillProcesses(path); }

bool CLogic::RestartLauncher(const std::wstring& fileName) {
  const std::wstring executable = installFolder_ + L"\\" + fileName;
  std::wstring arguments;
  if (fast_) arguments += L" /fast";
  arguments += L" /restart";
  if (auto_) arguments += L" /auto";
  std::wstring commandLine = core::QuotedCommand(executable, arguments);
  LogLine(L"Create process " + fileName + L" from Launcher.exe");
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(executable.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    ShowMessageBoxById(94, 0, MB_OK, true);
    return false;
  }
  const core::CScopedProcessInformation started(process);
  LogLine(L"Process started succesful");
  Quit();
  return true;
}

}  // namespace logic
