// The elevated assistant's side of the process: it connects to the pipe of
// the launcher that started it, reads one command with its data, does the
// work and reports to the launcher's window, then ends.
#pragma once

#include <windows.h>

namespace assistant {

// The assistant's main routine, serving the launcher window that started
// it. Writes its own log beside its executable. Returns the process's exit
// code (0).
int RunAssistant(HWND launcherWindow);

}  // namespace assistant
