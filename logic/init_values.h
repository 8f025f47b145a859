// Values the launcher derives at start-up from its arguments, its run mode
// and the system.
#pragma once

#include <windows.h>

#include <string>

namespace logic {

// "/download": the client's window handle, the decimal number before the
// first blank of the argument (null when there is none).
HWND ClientWindowFromArgument(const std::wstring& argument);

// "/setlongname": the installation folder is the text between the first two
// double quotes; the rest is the argument from its third double quote on
// (empty when there is none).
struct SetLongNameArgument {
  std::wstring installFolder;
  std::wstring rest;
};
SetLongNameArgument SplitSetLongNameArgument(const std::wstring& argument);

// The size of the dialog's pages for a run mode: 1 for an update and a
// renaming, 2 for the uninstaller, 0 otherwise.
int FormSizeIndex(int runMode);

// The download address of the Windows update KB2999226 (the universal C
// runtime) for a Windows version, its product type (VER_NT_WORKSTATION or a
// server type) and processor; empty when there is no package for it.
std::string KbPackageUrl(DWORD major, DWORD minor, BYTE productType, bool x64);

// The header line the launcher identifies itself with.
std::string UserAgentHeader(const std::string& product, const std::string& version);

}  // namespace logic
