// The version of the running executable, for the log and the user agent.
#pragma once

#include <string>

namespace core {

// "%d.%d.%d.%d" from the version resource of the running executable;
// "0.0.0.0" when it has none or cannot be read.
std::wstring ExecutableVersion();

}  // namespace core
