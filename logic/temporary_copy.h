// Copies of the running launcher in the temporary folder, which go on
// working while the installation's own launcher is removed or moved: the
// temporary uninstaller ("UNS") and the renaming copy ("RNM").
#pragma once

#include <string>

namespace logic {

const wchar_t kCopyExtension[] = L".exe";

struct TemporaryCopy {
  // "<prefix><n>.tmp", made by GetTempFileNameW: it keeps the name taken.
  std::wstring placeholder;
  std::wstring copy;  // "<prefix><n>.exe"
};

// path with its extension (after the last dot of its file name) replaced
// by extension, or with extension added when it has none.
std::wstring WithExtension(const std::wstring& path, const wchar_t* extension);

// Copies the running executable into the temporary folder under a unique
// name with prefix; an old copy of that name, waiting for the next start of
// Windows to go, is replaced. False (detail in GetLastError) when no name
// could be had or the copy failed; the placeholder is deleted then.
bool CopyLauncherToTemporaryFolder(const wchar_t* prefix, TemporaryCopy* made);

// Starts copy with commandLine (which names the copy first) in the
// temporary folder, and lets it run. False (detail in GetLastError) when it
// did not start.
bool StartTemporaryCopy(const std::wstring& copy, std::wstring commandLine);

}  // namespace logic
