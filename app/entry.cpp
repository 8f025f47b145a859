/*
 * Runs the launcher process. The command line is parsed into g_startup, and /crc and /assistant
 * are served before any CLogic exists. Otherwise one CLogic is driven through preinit, log setup,
 * COM and common-control setup, the uninstaller mutex check, and then init, run and uninit. A
 * failing init or run, and anything else thrown in that block, is turned by ClassifyFailure into a
 * message box, a log line and an optional uninit. Teardown releases the mutex, destroys the logic,
 * undoes COM and closes the log last.
 */
#include "app/entry.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <cwchar>
#include <vector>

#include "app/command_line.h"
#include "app/crc_file.h"
#include "app/failure.h"
#include "assistant/assistant_main.h"
#include "core/config/executable_crc.h"
#include "core/elevation.h"
#include "core/executable_version.h"
#include "core/handle.h"
#include "core/os_description.h"
#include "core/startup_times.h"

namespace app {

// The "Global\\" prefix places the name in the namespace shared by all sessions, so an uninstaller
// in another session is seen as well.
const char kUninstallerMutexName[] = "Global\\{420B48D2-AC21-4ec6-8295-BB0C8D8BD72C}";

namespace {

// The arguments after the program's name: "/assistant" and the window.
void RunAssistantSwitch(const std::wstring& commandLine) {
  int count = 0;
  // The text holds no program name, so args[0] is "/assistant" and args[1] is the window handle in
  // decimal.
  LPWSTR* args = ::CommandLineToArgvW(commandLine.c_str(), &count);
  const core::CScopedLocalMemory owned(args);
  if (!args) return;
  // With any other argument count nothing runs and the launcher is sent no message; "/assistant
  // 132456" gives a count of 2 and the handle value 132456.
  if (count == 2) {
    HWND launcher = reinterpret_cast<HWND>(
        static_cast<uintptr_t>(std::wcstoull(args[1], nullptr, 10)));
    // A non-elevated assistant does no work and only notifies the launcher window.
    if (core::IsAdministrator()) assistant::RunAssistant(launcher);
    else ::SendNotifyMessageW(launcher, kAssistantNotElevatedMessage, 0, 0);
  }
}

void WriteLogHeader(core::CLogImplW& log, const std::wstring& commandLine, int rc) {
  log.WriteTitle(L"launcher started", true);
  log.WriteLine(L"v" + core::ExecutableVersion());
  log.WriteDateTitle();
  core::OsDescription os;
  core::GetOsDescription(os);
  log.WriteLine(L"\nOS: " + os.text + L"\n");
  log.WriteLine(L"Command line:");
  log.WriteLine(commandLine);
  log.WriteLine(L"Parse command line");
  log.WriteLine(std::wstring(L"g_rc = ") + RunCommandLogName(rc));
}

void ShowError(const std::wstring& caption, const std::wstring& text) {
  ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR);
}

}  // namespace

int RunEntry(const std::wstring& commandLine, const LogicFactory& createLogic) {
  ParseCommandLine(commandLine, g_startup);
  const StartupValues& v = g_startup;

  if (v.rc == core::rcCrc) {
    WriteExecutableCrc();
    return 0;
  }
  if (v.assistant) {
    RunAssistantSwitch(commandLine);
    return 0;
  }

  // An empty factory and a factory that returns null both end with the error box and exit code 1.
  std::unique_ptr<logic::CLogic> logic = createLogic ? createLogic() : nullptr;
  if (!logic) {
    ShowError(L"Installer Error", L"pLogic: create");
    return 1;
  }

  const bool preinitOk = logic->preinit();
  core::CLogImplW log;
  // Without a successful preinit, or with launcher logging off, no log file is opened, yet the
  // header is still passed to the log.
  if (preinitOk && logic->LogLauncherEnabled()) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    std::wstring name = core::ChooseLauncherLogName(core::ModulePath(), now);
    log.Open(name.c_str());
  }
  log.SetFlushEachWrite(false);
  log.SetUtf8(true);
  WriteLogHeader(log, commandLine, v.rc);
  core::MarkStartupStage(L"log");

  // CoUninitialize runs at the end only when this succeeded.
  const HRESULT com = ::CoInitialize(nullptr);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_COOL_CLASSES};
  ::InitCommonControlsEx(&controls);
  core::MarkStartupStage(L"COM and common controls");

  logic->SetLog(&log);
  // The mutex handle is held by the logic object; the reference lets Reset here fill it there.
  core::CScopedHandle& mutex = logic->UninstallerMutex();

  bool proceed = true;
  // Only a plain uninstall checks for another instance, and it exits for that reason only when
  // preinit succeeded; otherwise the preinit error below is reported.
  if (v.rc == core::rcUninstall) {
    mutex.Reset(::OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kUninstallerMutexName));
    if (mutex.IsValid() && preinitOk) {
      log.WriteLine(L"other launcher instance detected, exiting");
      proceed = false;
    }
  }
  if (proceed && !preinitOk) {
    ShowError(L"Installer Error", L"g_pSystem->preinit");
    log.WriteLine(L"Installer Error: g_pSystem->preinit");
    proceed = false;
  }

  if (proceed) {
    // Any uninstall kind that did not open an existing mutex creates it owned, so a later plain
    // uninstall finds it and exits.
    if ((v.rc == core::rcUninstall || v.rc == core::rcUninstallFrom || v.rc == core::rcUninstallGuest) &&
        !mutex.IsValid())
      mutex.Reset(::CreateMutexA(nullptr, TRUE, kUninstallerMutexName));
    logic::StartupFlags flags;
    flags.uninstallPath = v.uninstallPath;
    flags.fast = v.fast;
    flags.startedByClient = v.runByClient || v.runByClientCritical;
    flags.startedByClientCritical = v.runByClientCritical;
    flags.restart = v.restart;
    flags.automatic = v.autoStart;
    logic->SetStartup(flags);
    if (v.fast) log.WriteLine(L"Use fast update mode");

    try {
      // A false result is thrown as 1 from init or 2 from run, so these ints reach ClassifyFailure
      // the same way as exceptions from the logic.
      if (!logic->init(v.rc, v.rcArgument)) throw 1;
      log.WriteLine(L"pLogic->init() succeed");
      if (!logic->run()) throw 2;
      log.WriteLine(L"pLogic->run() succeed");
      logic->uninit();
      log.WriteLine(L"pLogic->uninit() succeed");
    } catch (...) {
      EntryFailure f = ClassifyFailure(std::current_exception());
      if (f.showBox) ShowError(f.caption, f.text);
      if (f.writeLog) log.WriteLine(f.logLine);
      if (f.uninitFirst) logic->uninit();
    }
  }

  // The order is release and close the mutex, destroy the logic, undo COM, then close the log so
  // "Launcher finished" is recorded.
  if (mutex.IsValid()) ::ReleaseMutex(mutex.Get());
  mutex.Close();
  logic.reset();
  if (SUCCEEDED(com)) ::CoUninitialize();
  log.WriteLine(L"Launcher finished");
  log.Close();
  // Every path past logic creation returns 0, failures included.
  return 0;
}

}  // namespace app
