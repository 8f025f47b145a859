// Starting the game client: its command line, and the processes and
// windows the launcher looks for (the client's, other launchers').
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace logic {

// The parts of the client's command line, in the order they are joined.
struct ClientCommandParts {
  std::wstring installFolder;
  std::wstring clientProcess;    // "Process", relative to the installation folder
  std::wstring clientArguments;  // "ProcessArgs", empty when not given
  std::wstring server;         // the selected server address
  std::wstring appIdArgument;  // " -appID \"...\"", empty until the identity is set
  std::wstring affiliateId, referrerId, promoCode;  // the slots' values
  std::wstring updatePath;
};

// "installFolder\clientProcess"[ clientArguments] -server <server><appIdArgument>
// [ -affiliateid A][ -referrerid R][ -promocode P][ -localRun]
std::wstring BuildClientCommandLine(const ClientCommandParts& parts);

// The main module path of a process, empty when it cannot be read.
std::wstring ProcessImagePath(DWORD processId);

// The processes whose main module path equals path (case-insensitively);
// this process only when includeSelf.
std::vector<DWORD> ProcessesRunning(const std::wstring& path, bool includeSelf);

// Terminates every process whose main module path equals path
// (case-insensitively), except this one, and waits a moment for each to go.
// False when one could not be terminated.
bool KillProcesses(const std::wstring& path);

// Waits until no process but this one runs the file at path
// (case-insensitively), at most timeoutMs in all. False when one still runs
// then.
bool WaitForProcessesToEnd(const std::wstring& path, DWORD timeoutMs);

// The top-level windows whose thread belongs to the process.
std::vector<HWND> TopLevelWindowsOf(DWORD processId);

}  // namespace logic
