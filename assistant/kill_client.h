// Ending every running copy of the game client started from one file, so
// that its installation can be changed or removed.
#pragma once

#include <string>

namespace assistant {

// Terminates (exit code 0) every process, other than this one, whose main
// module is executablePath (compared without regard to case). Processes
// that cannot be opened are skipped. False when a match could not be
// terminated; the routine then waits up to 1000 ms for it to end.
bool KillClient(const std::wstring& executablePath);

}  // namespace assistant
