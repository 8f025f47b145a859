// Whether this process runs with the rights of the local Administrators.
#pragma once

namespace core {

// True when the process token is a member of the built-in Administrators
// group; false when it is not or the check itself fails.
bool IsAdministrator();

}  // namespace core
