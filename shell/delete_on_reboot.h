// Registering a file that is still in use (the running launcher, the
// assistant's own copy) for deletion when Windows next starts.
#pragma once

#include <string>

#include "core/log/launcher_log.h"

namespace shell {

// Asks the system to delete path at the next restart and, when log is not
// null, writes "Register '<path>' for deletion successful." or "... fail.".
// Returns whether the system accepted the request (detail in GetLastError).
bool DeleteOnReboot(const std::wstring& path, core::CLogImplW* log);

}  // namespace shell
