#include "logic/logic.h"

#include <shellapi.h>

#include "core/config/config_query.h"
#include "core/config/executable_crc.h"
#include "core/config/slots.h"
#include "core/text.h"

namespace logic {

void CLogic::LogLine(const std::wstring& text) const {
  if (log_) log_->WriteLine(text);
}

bool CLogic::preinit() {
  if (!config_.LoadLauncherConfig()) return false;
  if (!languages_.ReadLanguages(core::QueryElement(config_.Root(), "common/languages"),
                                config_.Archive()))
    return false;
  return config_.LoadTheme();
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
  fonts_.UnpackFonts(config_.Archive(), core::ArchivePrefix(), log_);
  fonts_.InitFonts(log_);

  DecideRunMode(rc, rcArgument);
  if (runMode_.mode == rmUnknown) return false;
  if (!languages_.ChooseStartLanguage(runMode_.mode, core::SlotValue(core::LANGUAGE_SLOT),
                                      config_.regPath, log_)) {
    languages_.Release();
    return false;
  }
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

void CLogic::uninit() {
  fonts_.UninitFonts(log_);
  fonts_.DeleteFontFolder(log_);
  languages_.Release();
}

}  // namespace logic
