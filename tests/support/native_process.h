// Native Linux programs started from a test that runs under Wine. Wine
// runs an ELF file reached through drive Z: as a detached Unix process: it
// hands back no process handle, so such a program cannot be waited for or
// ended from here, and it tells its state through files instead.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace test {

// The Unix form (UTF-8) of a Windows path of an existing file or folder, or
// of a new name in an existing folder; empty when Wine has none.
std::string UnixPath(const std::wstring& windowsPath);

// Starts program (the Windows path of a Linux executable) with arguments,
// each passed on as one argument exactly as given. Its standard output and
// error go to the file output (replaced); its input is empty.
bool StartNativeProgram(const std::wstring& program, const std::vector<std::string>& arguments,
                        const std::wstring& output);

// Waits up to timeoutMs for the file to exist with some content and reads
// it into *bytes; false when it did not appear in time.
bool WaitForFile(const std::wstring& path, DWORD timeoutMs, std::string* bytes);

// Runs program as StartNativeProgram does and waits up to timeoutMs for it
// to end; *exitCode is its exit code. False when it could not be started
// or did not end in time.
bool RunNativeProgram(const std::wstring& program, const std::vector<std::string>& arguments,
                      const std::wstring& output, DWORD timeoutMs, int* exitCode);

}  // namespace test
