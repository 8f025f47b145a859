/*
 * Makes a runnable copy of the running launcher in the temporary folder and starts it.
 * CopyLauncherToTemporaryFolder reserves a unique name and writes the copy beside it as
 * "<prefix><n>.exe", using WithExtension for the name. StartTemporaryCopy then launches that copy
 * from the temporary folder without waiting for it.
 */
#include "logic/temporary_copy.h"

#include <windows.h>

#include "core/file.h"
#include "core/handle.h"

namespace logic {

// The dot counts only when it comes after the last slash, so a dot in a folder name is not taken
// as an extension: "C:\a.b\file" gives "C:\a.b\file.exe", and "T\UNS1A.tmp" gives "T\UNS1A.exe".
std::wstring WithExtension(const std::wstring& path, const wchar_t* extension) {
  const size_t dot = path.rfind(L'.');
  const size_t slash = path.find_last_of(L"\\/");
  const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + extension;
}

bool CopyLauncherToTemporaryFolder(const wchar_t* prefix, TemporaryCopy* made) {
  const std::wstring folder = core::TemporaryFolder();
  wchar_t unique[MAX_PATH] = L"";
  // With 0 as the unique number, GetTempFileNameW creates an empty file under the new name, and
  // that file holds the name while the copy is made.
  if (folder.empty() || !::GetTempFileNameW(folder.c_str(), prefix, 0, unique)) return false;
  made->placeholder = unique;
  made->copy = WithExtension(made->placeholder, kCopyExtension);
  if (core::CopyFileContent(core::ModulePath(), made->copy)) return true;
  // The error is saved before DeleteFileW, which could overwrite it, so the caller still reads the
  // copy's failure.
  const DWORD error = ::GetLastError();
  ::DeleteFileW(made->placeholder.c_str());
  ::SetLastError(error);
  return false;
}

bool StartTemporaryCopy(const std::wstring& copy, std::wstring commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const std::wstring folder = core::TemporaryFolder();
  // CreateProcessW may write into the command line buffer, so it gets a writable buffer from
  // commandLine, which is taken by value.
  if (!::CreateProcessW(copy.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
    return false;
  // Closes the process and thread handles when it goes out of scope; the started copy is never
  // waited for.
  const core::CScopedProcessInformation started(process);
  return true;
}

}  // namespace logic
