// Functions of system libraries that only a few paths need. Their library
// is loaded from the system folder when a function is first asked for, not
// with the launcher: loading some of them (the security providers, the
// trust verifier) takes longer than the launcher needs to show its page.
#pragma once

#include <windows.h>

namespace core {

// The address of the function name in the system library file (a name such
// as L"secur32.dll"), which is loaded from the system folder if it is not
// loaded yet and stays loaded for the process. Null, with the detail in
// GetLastError, when the library or the function is missing.
FARPROC SystemLibraryProc(const wchar_t* file, const char* name);

// SystemLibraryProc as a pointer to Function, the function's own type (for
// example decltype(::WinVerifyTrust)).
template <class Function>
Function* SystemFunction(const wchar_t* file, const char* name) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(SystemLibraryProc(file, name)));
}

}  // namespace core
