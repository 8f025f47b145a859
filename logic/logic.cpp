#include "logic/logic.h"

#include <shellapi.h>

#include "core/config/executable_crc.h"
#include "core/text.h"

namespace logic {

void CLogic::LogLine(const std::wstring& text) const {
  if (log_) log_->WriteLine(text);
}

bool CLogic::preinit() {
  return config_.LoadLauncherConfig() && config_.LoadTheme();
}

bool CLogic::init(int rc, const std::wstring& rcArgument) {
  rc_ = rc;
  rcArgument_ = rcArgument;
  core::GetOsDescription(os_);

  config_.ReadLauncherKeys(auto_, os_.major, os_.minor);
  auto_ = config_.installer.automaticInstall;
  if (!config_.installer.promoUrl.empty()) {
    // The configuration turned on the unattended installation: show its page.
    ::ShellExecuteW(nullptr, L"open", core::Utf8ToWide(config_.installer.promoUrl).c_str(),
                    nullptr, nullptr, SW_SHOWNORMAL);
  }
  config_.ReadThemeSwitches();

  DecideRunMode(rc, rcArgument);
  if (runMode_.mode == rmUnknown) return false;
  if (!runMode_.usesNetwork) return true;
  config_.ReadServerUrls();
  return true;
}

void CLogic::DecideRunMode(int rc, const std::wstring& rcArgument) {
  runMode_ = logic::DecideRunMode(rc, rcArgument, core::ModulePath(), RegisteredFolders(), log_);
}

bool CLogic::run() {
  // The dialog and its message loop are not built yet: nothing to show.
  if (log_) log_->WriteLine(L"No dialog in this build; nothing to run");
  return true;
}

void CLogic::uninit() {}

}  // namespace logic
