// Stands in for the end of an uninstallation until its flow is merged.
#include "logic/logic.h"

namespace logic {

void CLogic::OnUninstallFinished(bool success) {
  Placeholder(success ? L"OnUninstallFinished(true)" : L"OnUninstallFinished(false)");
}

}  // namespace logic
