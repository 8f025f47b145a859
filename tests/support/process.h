// Starting a program of the project as a child process in a test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace test {

// Runs program with the arguments in folder and waits up to timeoutMs.
// Returns the exit code, or -1 when it could not start or did not end.
long RunProcess(const std::wstring& program, const std::wstring& arguments,
                const std::wstring& folder, DWORD timeoutMs = 60000);

// The same, with the program's standard output and error gathered in *output.
long RunProcessOutput(const std::wstring& program, const std::wstring& arguments,
                      const std::wstring& folder, std::string* output,
                      DWORD timeoutMs = 60000);

// A running process and the path of its executable.
struct RunningProcess {
  DWORD id;
  std::wstring path;
};

// Every process but this one whose executable lies in folder (or below it).
std::vector<RunningProcess> ProcessesIn(const std::wstring& folder);

// Ends every process whose executable lies in folder (or below it) and
// waits up to 5 s for each: what a test that was stopped midway left
// running. The number of processes ended.
int EndProcessesIn(const std::wstring& folder);

// Copies a file; false on failure.
bool CopyFileTo(const std::wstring& from, const std::wstring& to);

}  // namespace test
