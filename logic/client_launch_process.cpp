// The processes and windows of other programs: who runs a given file, and
// their top-level windows.
#include <windows.h>

#include <psapi.h>

#include "core/handle.h"
#include "core/text.h"
#include "logic/client_launch.h"

namespace logic {
namespace {

// EnumProcesses fills at most 1024 ids; processes beyond that are not seen.
const DWORD kMaxProcesses = 1024;

// The pair holds the wanted process id and the windows found; returning TRUE makes EnumWindows
// visit every top-level window.
BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  auto* found = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(context);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == found->first) found->second.push_back(window);
  return TRUE;
}

}  // namespace

std::wstring ProcessImagePath(DWORD processId) {
  core::CScopedHandle process(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process.IsValid()) return std::wstring();
  // The buffer holds 32768 characters; size goes in as the capacity and comes back as the path's
  // length, which trims the string.
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!::QueryFullProcessImageNameW(process.Get(), 0, &path[0], &size)) return std::wstring();
  path.resize(size);
  return path;
}

std::vector<DWORD> ProcessesRunning(const std::wstring& path, bool includeSelf) {
  std::vector<DWORD> matching;
  DWORD ids[kMaxProcesses];
  DWORD bytes = 0;
  if (path.empty() || !::EnumProcesses(ids, sizeof ids, &bytes)) return matching;
  const DWORD self = ::GetCurrentProcessId();
  // bytes / sizeof(DWORD) is the number of ids EnumProcesses returned.
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    // Id 0 is the idle process, which has no image path.
    if (ids[i] == 0 || (ids[i] == self && !includeSelf)) continue;
    const std::wstring image = ProcessImagePath(ids[i]);
    // A process whose path cannot be read never matches.
    if (!image.empty() && core::SameTextIgnoringCase(image, path))
      matching.push_back(ids[i]);
  }
  return matching;
}

bool WaitForProcessesToEnd(const std::wstring& path, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (DWORD id : ProcessesRunning(path, false)) {
    // One that cannot be opened has ended meanwhile.
    core::CScopedHandle process(::OpenProcess(SYNCHRONIZE, FALSE, id));
    if (!process.IsValid()) continue;
    // All waits share one budget: with a 5000 ms timeout and 3000 ms spent on the first process,
    // the next waits at most 2000 ms.
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= timeoutMs ||
        ::WaitForSingleObject(process.Get(), timeoutMs - spent) != WAIT_OBJECT_0)
      return false;
  }
  return true;
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
  std::pair<DWORD, std::vector<HWND>> found(processId, {});
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
  return found.second;
}

}  // namespace logic
