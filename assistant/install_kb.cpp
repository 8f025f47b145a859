// Installing the Windows update package that brings the universal C
// runtime. It runs with administrator rights, so only a package that
// passes the genuineness check runs; any other is deleted.
#include "assistant/assistant.h"

#include <shellapi.h>

#include <cstdio>

#include "assistant/runtime_package.h"
#include "core/file.h"

namespace assistant {

namespace {

// The leading backslash is there because the name is appended to the module folder.
const wchar_t kPackageName[] = L"\\KB2999226.msu";
// Ten minutes.
const DWORD kPackageWaitMs = 600000;

}  // namespace

bool CAssistant::InstallKB() {
  const std::wstring path = core::ModuleFolder() + kPackageName;
  Log(L"Installing KB: " + path);
  core::CFileT<wchar_t> package;  // held open: the file cannot change until it ran
  LONG trust = 0;
  // trust receives the WinVerifyTrust result, used only in the log line below.
  const PackageVerdict verdict = OpenGenuinePackage(path, &package, &trust);
  if (verdict == PackageVerdict::Unreadable) {
    Log(L"Update package cannot be read, GetLastError() = " + std::to_wstring(::GetLastError()));
    return Fail(core::eAssistantError_UpdateNotStarted);
  }
  // Any verdict other than Genuine or Unreadable closes the package and deletes it, so it cannot
  // be started later.
  if (verdict != PackageVerdict::Genuine) {
    wchar_t text[160];
    std::swprintf(text, 160, L"Update package refused: %ls, WinVerifyTrust = 0x%08lX",
                  PackageVerdictName(verdict), static_cast<unsigned long>(trust));
    Log(text);
    package.Close();
    ::DeleteFileW(path.c_str());
    return Fail(core::UntrustedUpdatePackage);
  }
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  // This keeps the process handle in hProcess, which CScopedHandle then holds.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = path.c_str();
  info.lpParameters = L"";
  info.nShow = SW_SHOW;
  if (!::ShellExecuteExW(&info) || !info.hProcess) {
    Log(L"ShellExecuteEx failed");
    return Fail(core::eAssistantError_UpdateNotStarted);
  }
  core::CScopedHandle process(info.hProcess);
  Log(L"ShellExecuteEx succeeded");
  // On cancel the call returns at once without waiting, and the package file stays in place.
  if (Cancelled()) return true;
  ReportProgress(5);
  Log(L"Waiting for process to complete");
  // A timeout and a failed wait both give UpdateWaitFailed, and the package file is not deleted.
  if (::WaitForSingleObject(process.Get(), kPackageWaitMs) != WAIT_OBJECT_0) {
    Log(L"Failed to wait process to complete");
    return Fail(core::eAssistantError_UpdateWaitFailed);
  }
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.Get(), &exitCode);
  Log(L"Process completed");
  wchar_t text[64];
  std::swprintf(text, 64, L"Process exit code: %u", static_cast<unsigned>(exitCode));
  Log(text);
  // A nonzero exit code only records the error; the package is still deleted and the result is
  // still sent with that code.
  if (exitCode != 0) SetLastAssistantError(core::eAssistantError_UpdateExitCode);
  package.Close();
  ::DeleteFileW(path.c_str());
  return true;
}

}  // namespace assistant
