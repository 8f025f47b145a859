// Stands in for the clean-up of the virtual store, which the installation
// flow brings; removed when that flow is merged.
#include "logic/logic.h"

namespace logic {

void CLogic::ClearVirtualStore() { Placeholder(L"Clear virtual store"); }

}  // namespace logic
