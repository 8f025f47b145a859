#include "logic/logic.h"

#include "core/config/config_query.h"
#include "core/config/executable_crc.h"

namespace logic {

void CLogic::LogLine(const std::wstring& text, bool newLine) const {
  if (log_) log_->WriteLine(text, newLine);
}

void CLogic::LogBlankLine() const {
  if (log_) log_->WriteBlankLines(1);
}

bool CLogic::preinit() {
  if (!config_.LoadLauncherConfig()) return false;
  if (!languages_.ReadLanguages(core::QueryElement(config_.Root(), "common/languages"),
                                config_.Archive()))
    return false;
  return config_.LoadTheme();
}

void CLogic::DecideRunMode(int rc, const std::wstring& rcArgument) {
  runMode_ = core::DecideRunMode(rc, rcArgument, core::ModulePath(), RegisteredFolders(), log_);
}

}  // namespace logic
