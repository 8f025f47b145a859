// CLogic::init: from the run command to the selected server.
#include <windows.h>

#include <shellapi.h>

#include "core/config/executable_crc.h"
#include "core/config/slots.h"
#include "core/executable_version.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/run_command.h"
#include "core/startup_times.h"
#include "core/text.h"
#include "logic/init_values.h"
#include "logic/install_folder.h"
#include "logic/logic.h"

namespace logic {
namespace {

bool NamedLauncherExe() {
  return core::SameTextIgnoringCase(core::FileNameOf(core::ModulePath()), L"Launcher.exe");
}

// The universal C runtime is there when its API sets load.
bool RuntimeDllsLoad() {
  static const wchar_t* const kDlls[] = {
      L"api-ms-win-crt-runtime-l1-1-0.dll", L"api-ms-win-crt-heap-l1-1-0.dll",
      L"api-ms-win-crt-string-l1-1-0.dll", L"api-ms-win-core-memory-l1-1-0.dll"};
  bool all = true;
  for (const wchar_t* dll : kDlls) {
    core::CScopedModule module(::LoadLibraryW(dll));
    if (!module) all = false;
  }
  return all;
}

// The run command's argument: the installation folder of an uninstallation
// or a renaming, the client's window of a download service.
void TakeRunArgument(int rc, const std::wstring& rcArgument, LaunchContext& context) {
  context.rc = rc;
  context.rcArgument = rcArgument;
  switch (rc) {
    case core::rcUninstallFrom:
    case core::rcUninstallGuest:
      context.installFolder = rcArgument;
      break;
    case core::rcDownload:
      context.clientWindow = ClientWindowFromArgument(rcArgument);
      break;
    case core::rcSetLongName: {
      SetLongNameArgument parts = SplitSetLongNameArgument(rcArgument);
      context.installFolder = parts.installFolder;
      context.rcArgument = parts.rest;
      break;
    }
    default:
      break;
  }
}

// Before Windows 10 the universal C runtime may be missing; then the
// address of the Windows update that brings it goes to kbUrl.
bool CheckRuntime(const core::OsDescription& os, const LaunchContext& context, std::string* kbUrl) {
  if (os.major >= 10) return true;
  context.Log(L"Checking for UCRT...");
  const bool present = RuntimeDllsLoad();
  context.Log(present ? L"UCRT is present, OK" : L"UCRT is not present!");
  if (!present) *kbUrl = KbPackageUrl(os.major, os.minor, os.productType, os.is64Bit);
  return present;
}

}  // namespace

bool CLogic::init(int rc, const std::wstring& rcArgument) {
  core::CLauncherConfig& config = context_.config;
  core::GetOsDescription(os_);
  TakeRunArgument(rc, rcArgument, context_);

  config.ReadLauncherKeys(context_.flags.automatic, os_.major, os_.minor);
  context_.flags.automatic = config.installer.automaticInstall;
  if (!config.installer.promoUrl.empty()) {
    // The configuration turned on the unattended installation: show its page.
    ::ShellExecuteW(nullptr, L"open", core::Utf8ToWide(config.installer.promoUrl).c_str(),
                    nullptr, nullptr, SW_SHOWNORMAL);
  }
  config.ReadThemeSwitches();
  core::MarkStartupStage(L"configuration keys");
  fonts_.UnpackFonts(config.Archive(), core::ArchivePrefix(), context_.log);
  fonts_.InitFonts(context_.log);
  core::MarkStartupStage(L"fonts");

  if (NamedLauncherExe() && actions_.CheckMigrations(core::ModuleFolder(), config.shortName,
                                                     config.fullName, config.migrations)) {
    // The renaming copy takes the installation over; run ends at once.
    quitting_ = true;
    return true;
  }

  core::MarkStartupStage(L"migrations");
  context_.ucrtPresent = CheckRuntime(os_, context_, &kbUrl_);
  core::MarkStartupStage(L"runtime check");

  // A renaming names its installation folder first in its argument.
  context_.runMode =
      core::DecideRunMode(rc, rc == core::rcSetLongName ? context_.installFolder : rcArgument,
                          core::ModulePath(), ReadInstallSlots(config.regPathWide), context_.log);
  const int mode = context_.Mode();
  core::MarkStartupStage(L"run mode");
  if (mode == core::rmUnknown) return false;
  pages_.SetPageSize(FormSizeIndex(mode));
  if (mode != core::rmUpdate) context_.flags.fast = false;

  if (!languages_.ChooseStartLanguage(mode, core::SlotValue(core::LANGUAGE_SLOT), config.regPath,
                                      context_.log)) {
    languages_.Release();
    return false;
  }
  context_.languageCode = languages_.ChosenCode();
  core::MarkStartupStage(L"language");
  if (!context_.runMode.usesNetwork) return true;

  config.ReadServerUrls();
  if (!network_.InitClientUpdateData()) throw L"Failed to initialize client update data";
  if (!network_.SelectNextServer()) throw L"Failed to select server URL";
  network_.SetUserAgentHeader(UserAgentHeader(network_.ClientUpdateProduct(),
                                              core::WideToUtf8(core::ExecutableVersion())));
  core::MarkStartupStage(L"server selection");
  return true;
}

}  // namespace logic
