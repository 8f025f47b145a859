// CLogic::init: from the run command to the selected server.
#include <windows.h>

#include <shellapi.h>

#include "core/config/executable_crc.h"
#include "core/config/slots.h"
#include "core/executable_version.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/run_command.h"
#include "core/text.h"
#include "logic/init_values.h"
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

}  // namespace

bool CLogic::init(int rc, const std::wstring& rcArgument) {
  core::GetOsDescription(os_);
  TakeRunArgument(rc, rcArgument);

  config_.ReadLauncherKeys(auto_, os_.major, os_.minor);
  auto_ = config_.installer.automaticInstall;
  if (!config_.installer.promoUrl.empty()) {
    // The configuration turned on the unattended installation: show its page.
    ::ShellExecuteW(nullptr, L"open", core::Utf8ToWide(config_.installer.promoUrl).c_str(),
                    nullptr, nullptr, SW_SHOWNORMAL);
  }
  config_.ReadThemeSwitches();
  fonts_.UnpackFonts(config_.Archive(), core::ArchivePrefix(), log_);
  fonts_.InitFonts(log_);

  if (NamedLauncherExe() && !config_.migrations.empty() && TryMigration()) {
    // The renaming process has taken over.
    Quit();
    return true;
  }

  CheckRuntime();

  // A renaming names its installation folder first in its argument.
  DecideRunMode(rc, rc == core::rcSetLongName ? installFolder_ : rcArgument);
  if (runMode_.mode == core::rmUnknown) return false;
  formSizeIndex_ = FormSizeIndex(runMode_.mode);
  if (runMode_.mode != core::rmUpdate) fast_ = false;

  if (!languages_.ChooseStartLanguage(runMode_.mode, core::SlotValue(core::LANGUAGE_SLOT),
                                      config_.regPath, log_)) {
    languages_.Release();
    return false;
  }
  if (!runMode_.usesNetwork) return true;

  config_.ReadServerUrls();
  if (!InitClientUpdateData()) throw L"Failed to initialize client update data";
  if (!SelectServerUrl()) throw L"Failed to select server URL";
  userAgentHeader_ =
      UserAgentHeader(ClientUpdateProduct(), core::WideToUtf8(core::ExecutableVersion()));
  return true;
}

void CLogic::TakeRunArgument(int rc, const std::wstring& rcArgument) {
  rc_ = rc;
  rcArgument_ = rcArgument;
  downloaderPlatform_ = os_.is64Bit ? 2 : 1;
  switch (rc) {
    case core::rcUninstallFrom:
    case core::rcUninstallGuest:
      installFolder_ = rcArgument;
      break;
    case core::rcDownload:
      clientWindow_ = ClientWindowFromArgument(rcArgument);
      break;
    case core::rcSetLongName: {
      SetLongNameArgument parts = SplitSetLongNameArgument(rcArgument);
      installFolder_ = parts.installFolder;
      rcArgument_ = parts.rest;
      break;
    }
    default:
      break;
  }
}

void CLogic::CheckRuntime() {
  ucrtPresent_ = true;
  if (os_.major >= 10) return;
  LogLine(L"Checking for UCRT...");
  ucrtPresent_ = RuntimeDllsLoad();
  LogLine(ucrtPresent_ ? L"UCRT is present, OK" : L"UCRT is not present!");
  if (!ucrtPresent_) kbUrl_ = KbPackageUrl(os_.major, os_.minor, os_.productType, os_.is64Bit);
}

}  // namespace logic
