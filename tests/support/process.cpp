/*
 * Starts child processes and finds or ends running ones. Run quotes the program into a command
 * line, starts it, and waits with a timeout, killing it when the wait fails. RunProcess calls Run
 * without redirection. RunProcessOutput passes an inheritable, delete-on-close temporary file as
 * the child's standard output and error, then reads that file back from the start. ProcessesIn
 * walks a Toolhelp snapshot and compares each process's image path with the folder, ignoring case;
 * EndProcessesIn terminates each match.
 */
#include "support/process.h"

#include <tlhelp32.h>

#include "core/handle.h"
#include "core/text.h"

namespace test {

namespace {

// Runs program; with output, its standard output and error go to that file.
long Run(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder,
         HANDLE output, DWORD timeoutMs) {
  // The program is quoted so that a path with spaces stays a single first argument.
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (output) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = startup.hStdError = output;
  }
  PROCESS_INFORMATION info = {};
  // Handles are inherited only when output is redirected. The command line is passed as a writable
  // buffer because CreateProcessW may modify it. An empty folder leaves the child in this
  // process's current directory.
  if (!::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, output != nullptr, 0,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info))
    return -1;
  // The scoped handles close the process and thread handles on every return.
  core::CScopedHandle process(info.hProcess), thread(info.hThread);
  // On a timeout or a failed wait, the child is killed with exit code 1, and -1 is returned, the
  // same value as a failed start.
  if (::WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.Get(), 1);
    return -1;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.Get(), &code);
  return static_cast<long>(code);
}

}  // namespace

long RunProcess(const std::wstring& program, const std::wstring& arguments,
                const std::wstring& folder, DWORD timeoutMs) {
  return Run(program, arguments, folder, nullptr, timeoutMs);
}

long RunProcessOutput(const std::wstring& program, const std::wstring& arguments,
                      const std::wstring& folder, std::string* output, DWORD timeoutMs) {
  output->clear();
  wchar_t base[MAX_PATH], path[MAX_PATH];
  ::GetTempPathW(MAX_PATH, base);
  // With unique 0, GetTempFileNameW creates an empty file with a new name, which CreateFileW
  // reopens below with CREATE_ALWAYS.
  if (!::GetTempFileNameW(base, L"out", 0, path)) return -1;
  // Inherited by the child, removed when the last handle closes.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  core::CScopedFileHandle file(::CreateFileW(
      path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!file.IsValid()) return -1;
  // Even when Run returns -1 after a timeout, whatever the child wrote before it was killed is
  // still read back.
  const long code = Run(program, arguments, folder, file.Get(), timeoutMs);
  // The child shared the file position: read from the start.
  ::SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD read = 0;
  // Stops at end of file (read 0) or when a read fails.
  while (::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read)
    output->append(buffer, read);
  return code;
}

bool CopyFileTo(const std::wstring& from, const std::wstring& to) {
  return ::CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

std::vector<RunningProcess> ProcessesIn(const std::wstring& folder) {
  // The trailing backslash keeps C:\app from matching C:\application\x.exe.
  const std::wstring prefix = folder + L"\\";
  std::vector<RunningProcess> found;
  core::CScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.IsValid()) return found;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
       more = ::Process32NextW(snapshot.Get(), &entry)) {
    // The test process itself is never listed.
    if (entry.th32ProcessID == ::GetCurrentProcessId()) continue;
    core::CScopedHandle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    // Processes that cannot be opened are skipped without a trace.
    if (!process.IsValid()) continue;
    wchar_t image[MAX_PATH * 2] = {};
    // In and out: the buffer size goes in, and the number of characters written, without the
    // terminator, comes back.
    DWORD length = MAX_PATH * 2;
    if (!::QueryFullProcessImageNameW(process.Get(), 0, image, &length)) continue;
    const std::wstring path(image, length);
    // A path must be strictly longer than the prefix and start with it, ignoring case.
    if (path.size() > prefix.size() &&
        core::SameTextIgnoringCase(path.substr(0, prefix.size()), prefix))
      found.push_back({entry.th32ProcessID, path});
  }
  return found;
}

int EndProcessesIn(const std::wstring& folder) {
  int ended = 0;
  // The snapshot is taken once. A process that ends before it is opened here is skipped.
  for (const RunningProcess& running : ProcessesIn(folder)) {
    core::CScopedHandle process(
        ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, running.id));
    if (!process.IsValid()) continue;
    ::TerminateProcess(process.Get(), 1);
    ::WaitForSingleObject(process.Get(), 5000);
    ++ended;
  }
  return ended;
}

}  // namespace test
