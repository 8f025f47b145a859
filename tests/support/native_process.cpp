#include "support/native_process.h"

#include <cstdlib>

#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "test_paths.h"

namespace test {

namespace {

// Wine gives no handle of a native process: this wrapper runs the command
// of its arguments and leaves the exit code in the file named last.
const char kExitCodeWrapper[] =
    "import subprocess, sys\n"
    "code = 1\n"
    "try:\n"
    "    code = subprocess.call(sys.argv[1:-1])\n"
    "finally:\n"
    "    open(sys.argv[-1], 'w').write('%d\\n' % code)\n";

// One argument for a command line that Wine splits back into argv the way
// CommandLineToArgvW does: quoted, with backslashes doubled before a quote.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

std::string UnixPath(const std::wstring& windowsPath) {
  // Exported by Wine's kernel32 only: looked up at run time.
  using UnixFileName = char*(CDECL*)(const wchar_t*);
  static const UnixFileName convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return std::string();
  char* name = convert(windowsPath.c_str());
  if (!name) return std::string();
  std::string path = name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  return path;
}

bool StartNativeProgram(const std::wstring& program, const std::vector<std::string>& arguments,
                        const std::wstring& output) {
  std::wstring commandLine = Quoted(program);
  for (const std::string& argument : arguments)
    commandLine += L" " + Quoted(core::Utf8ToWide(argument));
  // Without handles of its own the program would share the test's output,
  // and a program that outlives the test would keep CTest waiting on it.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  core::CScopedFileHandle file(::CreateFileW(
      output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = file.Get();
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &info))
    return false;
  // Null for a Unix program; closed in case a later Wine gives handles.
  core::CScopedHandle process(info.hProcess), thread(info.hThread);
  return true;
}

bool WaitForFile(const std::wstring& path, DWORD timeoutMs, std::string* bytes) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (core::ReadWholeFile(path, *bytes) && !bytes->empty()) return true;
    if (::GetTickCount() - start > timeoutMs) return false;
    ::Sleep(20);
  }
}

bool RunNativeProgram(const std::wstring& program, const std::vector<std::string>& arguments,
                      const std::wstring& output, DWORD timeoutMs, int* exitCode) {
  const std::wstring done = output + L".exit";
  ::DeleteFileW(done.c_str());
  const std::string unixProgram = UnixPath(program), unixDone = UnixPath(done);
  if (unixProgram.empty() || unixDone.empty()) return false;
  std::vector<std::string> wrapped = {"-B", "-c", kExitCodeWrapper, unixProgram};
  wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
  wrapped.push_back(unixDone);
  std::string code;
  if (!StartNativeProgram(NATIVE_PYTHON_PATH, wrapped, output) ||
      !WaitForFile(done, timeoutMs, &code))
    return false;
  *exitCode = std::atoi(code.c_str());
  return true;
}

}  // namespace test
