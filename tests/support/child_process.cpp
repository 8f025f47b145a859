/*
 * Starts a program as a child process, keeps its process handle and id, and finds its dialog
 * windows by enumerating top-level windows and keeping those of class #32770 owned by the child's
 * id. Start must succeed before Wait, End or FindDialog can see the child: until then process_ is
 * invalid and id_ is 0. FindMessageBox builds on FindDialog and reads the caption and static text
 * through TextOf. The destructor calls End, so a child still running when the object goes away is
 * terminated.
 */
#include "support/child_process.h"

namespace test {
namespace {

// Shared state of one EnumWindows pass: the filter, and the windows it kept in enumeration order.
struct Search {
  DWORD processId;
  bool visibleOnly;
  std::vector<HWND> found;
};

// Called once per top-level window and always returns TRUE, so enumeration never stops early. A
// class name longer than the 16-character buffer is cut and cannot equal "#32770".
BOOL CALLBACK MatchDialog(HWND window, LPARAM param) {
  Search* search = reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t name[16] = L"";
  ::GetClassNameW(window, name, 16);
  if (owner == search->processId && std::wstring(name) == L"#32770" &&
      (!search->visibleOnly || ::IsWindowVisible(window)))
    search->found.push_back(window);
  return TRUE;
}

// Text past 1023 characters is cut. The buffer starts empty, so a call that copies nothing gives
// an empty string.
std::wstring TextOf(HWND window) {
  wchar_t text[1024] = L"";
  ::GetWindowTextW(window, text, 1024);
  return text;
}

}  // namespace

std::vector<HWND> ProcessDialogs(DWORD processId, bool visibleOnly) {
  Search search = {processId, visibleOnly, {}};
  ::EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

ChildProcess::~ChildProcess() { End(); }

void ChildProcess::End() {
  // A zero-time wait that returns anything but WAIT_TIMEOUT means the child has ended or cannot be
  // waited on, so there is nothing to terminate.
  if (!process_.IsValid() || ::WaitForSingleObject(process_.Get(), 0) != WAIT_TIMEOUT) return;
  ::TerminateProcess(process_.Get(), 1);
  ::WaitForSingleObject(process_.Get(), kEndLimitMs);
}

bool ChildProcess::Start(const std::wstring& program, const std::wstring& arguments,
                         const std::wstring& folder) {
  // Quoting keeps a program path with spaces as the child's first argument.
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
    return false;
  ::CloseHandle(info.hThread);
  // Only the process handle is kept, for Wait, End and FindDialog; the thread handle was closed
  // just above.
  process_.Reset(info.hProcess);
  id_ = info.dwProcessId;
  return true;
}

long ChildProcess::Wait(DWORD timeoutMs) {
  if (!process_.IsValid() || ::WaitForSingleObject(process_.Get(), timeoutMs) != WAIT_OBJECT_0)
    return -1;
  DWORD code = 0;
  ::GetExitCodeProcess(process_.Get(), &code);
  return static_cast<long>(code);
}

// Polls every 100 ms; unsigned tick subtraction measures the elapsed time right even across a
// tick-count wrap. A child that has ended stops the wait at once, and the first visible dialog in
// enumeration order wins.
HWND ChildProcess::FindDialog(DWORD timeoutMs) const {
  const DWORD start = ::GetTickCount();
  for (;;) {
    const std::vector<HWND> found = ProcessDialogs(id_, true);
    if (!found.empty()) return found.front();
    if (::GetTickCount() - start > timeoutMs ||
        (process_.IsValid() && ::WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0))
      return nullptr;
    ::Sleep(100);
  }
}

HWND ChildProcess::FindMessageBox(std::wstring* caption, std::wstring* text,
                                  DWORD timeoutMs) const {
  HWND box = FindDialog(timeoutMs);
  if (box) {
    if (caption) *caption = TextOf(box);
    // The message text is the box's static control 0xFFFF.
    if (text) *text = TextOf(::GetDlgItem(box, 0xFFFF));
  }
  return box;
}

void AnswerMessageBox(HWND box) {
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace test
