/*
 * Lists process ids, opens each process, compares the path of its main module with the given path,
 * and terminates each match. The first match that cannot be terminated ends the search.
 */
#include "assistant/kill_client.h"

#include <windows.h>
#include <psapi.h>

#include "core/handle.h"
#include "core/text.h"

namespace assistant {

namespace {

// EnumProcesses fills at most this many ids; bytes tells how many it wrote.
const DWORD kMaxProcesses = 1024;
const DWORD kModulePathChars = 260;
const DWORD kKillWaitMs = 1000;
const DWORD kProcessAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE |
                             SYNCHRONIZE;

std::wstring MainModulePath(HANDLE process) {
  HMODULE module = nullptr;
  DWORD needed = 0;
  // One character more than passed, so a cut-off name stays terminated.
  wchar_t path[kModulePathChars + 1] = {};
  if (!::EnumProcessModules(process, &module, sizeof module, &needed) ||
      !::GetModuleFileNameExW(process, module, path, kModulePathChars))
    return L"<unknown>";
  return path;
}

bool EndProcess(HANDLE process) {
  if (::TerminateProcess(process, 0)) return true;
  // Kept because the wait may overwrite the last error.
  const DWORD error = ::GetLastError();
  ::WaitForSingleObject(process, kKillWaitMs);
  ::SetLastError(error);
  return false;
}

}  // namespace

bool KillClient(const std::wstring& executablePath) {
  DWORD ids[kMaxProcesses];
  DWORD bytes = 0;
  // When the processes cannot be listed, nothing is reported as failed.
  if (!::EnumProcesses(ids, sizeof ids, &bytes)) return true;
  const DWORD self = ::GetCurrentProcessId();
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    // Id 0 is the idle process.
    if (ids[i] == 0 || ids[i] == self) continue;
    core::CScopedHandle process(::OpenProcess(kProcessAccess, FALSE, ids[i]));
    if (!process.IsValid()) continue;
    if (!core::SameTextIgnoringCase(MainModulePath(process.Get()), executablePath)) continue;
    if (!EndProcess(process.Get())) return false;
  }
  return true;
}

}  // namespace assistant
