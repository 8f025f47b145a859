// Starting the game client and watching its start; finding a running client
// of this brand; ending processes; the launcher's restart of itself.
#include "logic/client_launch.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "core/config/executable_crc.h"
#include "core/config/slots.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/quoted_command.h"
#include "core/text.h"
#include "logic/client_session.h"
#include "logic/messages.h"
#include "logic/taskbar_identity.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

// The client sets this event once it has started.
const wchar_t kClientStartedEvent[] = L"{E44BFF50-25BA-49A3-9C71-EBC1AAC8D22E}";
// The start thread waits up to 120000 ms, two minutes, for the client's start event before it ends
// the client.
const DWORD kClientStartWatchMs = 120000;
// Tries and pause of the wait for the clients of this installation to end.
const int kClientCloseTries = 20;
// With 20 tries and no pause before the first, WaitForClientsToClose checks 20 times over 19
// pauses of 1000 ms, about 19 s.
const DWORD kClientClosePauseMs = 1000;
// WM_COPYDATA identifier of the question "are you the client of this brand?".
const ULONG_PTR kClientIdentifyId = 1000;
// Each matching window has up to 5000 ms to answer the identity question.
const UINT kClientAnswerTimeoutMs = 5000;
// How long KillProcessesByPath waits for a terminated process to go.
const DWORD kKillWaitMs = 5000;

// What the start thread owns: copies, never the session itself.
struct ClientStartJob {
  // The window that receives the thread's posted result messages.
  HWND dialog;
  std::wstring commandLine;
  std::wstring executable;  // the file the command line starts; a client too
                            // slow to start is ended by this path
};

// The unique_ptr takes ownership of the job, so it is freed on every return of the thread.
DWORD WINAPI ClientStartThread(void* parameter) {
  std::unique_ptr<ClientStartJob> start(static_cast<ClientStartJob*>(parameter));
  // A manual-reset event created unsignalled before the client starts, so a signal from the client
  // after its start is caught by the wait below.
  core::CScopedHandle started(::CreateEventW(nullptr, TRUE, FALSE, kClientStartedEvent));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line buffer, so a writable local copy is passed.
  std::wstring commandLine = start->commandLine;
  if (!::CreateProcessW(start->executable.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
    ::PostMessageW(start->dialog, core::eWindowsMessage_ClientStartTimeout, 0, 0);
    return 0;
  }
  // The client runs on its own; only its start event is watched.
  core::CScopedProcessInformation{process};
  // If the event could not be created the start counts as not signalled, so the client is ended as
  // if it timed out.
  const bool signalled =
      started.IsValid() && ::WaitForSingleObject(started.Get(), kClientStartWatchMs) == WAIT_OBJECT_0;
  started.Close();
  if (signalled) {
    ::PostMessageW(start->dialog, core::eWindowsMessage_ExitRequest, core::eExit_RunThread, 0);
  } else {
    // Ends every process of this executable except the launcher, not only the one started here.
    KillProcesses(start->executable);
    ::PostMessageW(start->dialog, core::eWindowsMessage_ClientStartTimeout, 0, 0);
  }
  return 0;
}

// The search state passed through EnumWindows; found stays null when no window of the class
// answers as this brand's client.
struct WindowSearch {
  const LaunchContext* context;
  std::wstring windowClass;
  std::string brand;  // narrow, sent with its terminating zero
  HWND found = nullptr;
};

// Slot values are narrow text, widened here for the command line.
std::wstring SlotText(core::Slot slot) { return core::AnsiToWide(core::SlotValue(slot)); }

}  // namespace

// For server "s1", promo code "P", no arguments, an empty identity and other slots empty, the text
// after the command is " -server s1 -promocode P".
std::wstring BuildClientCommandLine(const ClientCommandParts& parts) {
  std::wstring line = core::QuotedCommand(
      parts.installFolder + L"\\" + parts.clientProcess,
      parts.clientArguments.empty() ? std::wstring() : L" " + parts.clientArguments);
  // The server option is always added, even when no server text was given.
  line += L" -server " + parts.server;
  line += parts.appIdArgument;
  if (!parts.affiliateId.empty()) line += L" -affiliateid " + parts.affiliateId;
  if (!parts.referrerId.empty()) line += L" -referrerid " + parts.referrerId;
  if (!parts.promoCode.empty()) line += L" -promocode " + parts.promoCode;
  // A plain substring test on the update path decides -localRun.
  if (parts.updatePath.find(L"games-launcher") != std::wstring::npos) line += L" -localRun";
  return line;
}

// With no matching process the result stays true; a process that does not end within kKillWaitMs
// still counts as terminated.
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

CClientSession::CClientSession(LaunchContext& context) : context_(context) {}

// The start waits before the dialog exists, so the pauses block nothing
// that the player sees.
bool CClientSession::WaitForClientsToClose() {
  // IsClientRunning builds its path from installFolder, so the folder is switched to this
  // launcher's own folder for the checks and restored afterwards.
  context_.LogBlank();
  Log(L"Run by client:");
  Log(L"  .. waiting for clients closing...");
  const std::wstring folder = context_.installFolder;
  context_.installFolder = core::ModuleFolder();
  bool running = true;
  for (int i = 0; i < kClientCloseTries; ++i) {
    // The first check runs at once; only later tries pause first.
    if (i > 0) ::Sleep(kClientClosePauseMs);
    running = IsClientRunning();
    if (!running) break;
  }
  context_.installFolder = folder;
  Log(running ? L"    .. not all clients closed, exit"
              : L"    .. all clients closed, continue run launcher");
  return !running;
}

void CClientSession::SetTaskbarIdentity() {
  const std::wstring& folder = context_.installFolder;
  const std::wstring id = TaskbarIdentity(context_.config.fullName, folder,
                                          IconGroupCrc(::GetModuleHandleW(nullptr)));
  // Kept for ClientCommandLine; until this runs the client is started without an -appID argument.
  appIdArgument_ = L" -appID \"" + id + L"\"";
  WindowIdentity identity;
  identity.id = id;
  // The relaunch command is set only when the installation folder is known.
  if (!folder.empty()) identity.relaunchCommand = folder + L"\\Launcher.exe";
  identity.relaunchDisplayName = context_.config.fullNameWide;
  // The usual "path,index" form, naming the launcher module's first icon.
  identity.relaunchIcon = core::ModulePath() + L",0";
  ApplyWindowIdentity(n_.view->Window(), identity);
}

std::wstring CClientSession::ClientCommandLine() const {
  ClientCommandParts parts;
  parts.installFolder = context_.installFolder;
  parts.clientProcess = core::Utf8ToWide(context_.config.clientProcess);
  parts.clientArguments = core::Utf8ToWide(context_.config.clientArguments);
  parts.server = core::Utf8ToWide(n_.server->SelectedUrl());
  parts.appIdArgument = appIdArgument_;
  parts.affiliateId = SlotText(core::AFFILIATE_ID);
  parts.referrerId = SlotText(core::REFERRER_ID);
  parts.promoCode = SlotText(core::PROMOCODE);
  parts.updatePath = core::Utf8ToWide(context_.config.updatePath);
  return BuildClientCommandLine(parts);
}

bool CClientSession::RunClient() {
  Log(L"RunClient()");
  n_.server->StoreClientUpdateData();
  const std::wstring commandLine = ClientCommandLine();
  HWND client = FindClientWindow();
  // A running client of this brand is brought to the front instead of a second start, unless
  // debugMode or multiRun allows another one.
  if (client && !context_.config.debugMode && !context_.config.multiRun) {
    BringToFront(client);
    return true;
  }
  Log(L"RunClient() : CreateThread");
  auto start = std::make_unique<ClientStartJob>(ClientStartJob{
      n_.view->Window(), commandLine,
      context_.installFolder + L"\\" + core::Utf8ToWide(context_.config.clientProcess)});
  const core::CScopedHandle thread(
      ::CreateThread(nullptr, 0, ClientStartThread, start.get(), 0, nullptr));
  // The thread owns its copies from here.
  if (thread.IsValid()) (void)start.release();
  clientStart_ = thread.IsValid() ? ClientStart::kStarting : ClientStart::kNone;
  Log(thread.IsValid() ? L"  .. ok" : L"  .. fail");
  // Returns true even when the thread could not be created; clientStart_ stays kNone then.
  return true;
}

BOOL CALLBACK CClientSession::OnEnumClientWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  wchar_t name[1024] = L"";
  ::GetClassNameW(window, name, 1024);
  if (search->windowClass != name) return TRUE;
  search->context->Log(L"Found client window, checking Id... ", false);
  COPYDATASTRUCT data = {};
  data.dwData = kClientIdentifyId;
  // The size counts the terminating zero: a four-character brand sends 5 bytes.
  data.cbData = static_cast<DWORD>(search->brand.size() + 1);
  data.lpData = const_cast<char*>(search->brand.c_str());
  DWORD_PTR answer = 0;
  // SMTO_ABORTIFHUNG lets a hung window fail at once instead of holding the search for the full
  // timeout; a failed send skips that window.
  if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_BLOCK | SMTO_ABORTIFHUNG, kClientAnswerTimeoutMs, &answer)) {
    wchar_t text[64];
    std::swprintf(text, 64, L"failed to send message, error code = %u.",
                  static_cast<unsigned>(::GetLastError()));
    search->context->Log(text);
    return TRUE;
  }
  if (answer == 0) {
    search->context->Log(L"doesn't match.");
    return TRUE;
  }
  search->context->Log(L"match.");
  search->found = window;
  // Returning FALSE stops EnumWindows at the first window that answers with a nonzero value.
  return FALSE;
}

HWND CClientSession::FindClientWindow() {
  Log(L"Searching for client windows...");
  WindowSearch search{&context_, context_.config.clientWindowClass, context_.config.shortName};
  ::EnumWindows(&CClientSession::OnEnumClientWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void CClientSession::BringToFront(HWND window) {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  // The window is restored only when its placement could be read; the foreground request is made
  // either way.
  if (::GetWindowPlacement(window, &placement)) {
    placement.showCmd = SW_RESTORE;
    ::SetWindowPlacement(window, &placement);
  }
  ::SetForegroundWindow(window);
  // A client already running counts as a finished client start.
  clientStart_ = ClientStart::kDone;
}

bool CClientSession::IsClientRunning() {
  // The launcher's own process is counted too.
  return !ProcessesRunning(context_.installFolder + L"\\" + core::Utf8ToWide(context_.config.clientProcess), true)
              .empty();
}

void CClientSession::Launch(bool launcherReplaced) {
  // A replaced launcher is restarted from Launcher.tmp.exe in the installation folder; both calls'
  // results are dropped.
  if (launcherReplaced) RestartLauncher(L"Launcher.tmp.exe");
  else RunClient();
}

bool CClientSession::RestartLauncher(const std::wstring& fileName) {
  const std::wstring executable = context_.installFolder + L"\\" + fileName;
  std::wstring arguments;
  // With fast and automatic set the arguments are " /fast /restart /auto"; /restart is always
  // there.
  if (context_.flags.fast) arguments += L" /fast";
  arguments += L" /restart";
  if (context_.flags.automatic) arguments += L" /auto";
  std::wstring commandLine = core::QuotedCommand(executable, arguments);
  Log(L"Create process " + fileName + L" from Launcher.exe");
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(executable.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    n_.view->ShowMessageBoxById(skin::kStrCantStartUpdatedLauncher, kBoxQuit, MB_OK, false);
    return false;
  }
  const core::CScopedProcessInformation started(process);
  Log(L"Process started succesful");
  // The launcher quits only after the new process has started.
  n_.launcher->Quit();
  return true;
}

}  // namespace logic
