// Where a first installation goes and what the launcher may write there:
// the suggested installation folder, the copy of it that the system's file
// virtualisation may have kept for a launcher without rights, and the tests
// of the folder and the registry keys before an update.
#pragma once

#include <string>
#include <vector>

#include "core/log/launcher_log.h"

namespace logic {

// The sources of the suggested folder, in the order they are asked.
struct InstallFolderSources {
  std::vector<std::wstring> registered;  // the installation slots, slot order
  std::wstring folderValue;  // "Directory" directly under HKLM\<regPath>
  std::wstring programFiles;  // empty when the system does not say
  std::wstring fullName;
};

// A folder as the player typed it, as a path the launcher uses: every quote
// removed, forward slashes turned into backslashes, doubled backslashes
// collapsed and one trailing backslash removed. Empty when nothing is left.
std::wstring CleanFolder(const std::wstring& folder);

// The ten installation slots of HKEY_LOCAL_MACHINE\<regPath>\Install
// ("Directory", "Directory1" to "Directory9"), read only; a missing value
// or one of another type reads as empty. Empty when the key is missing.
std::vector<std::wstring> ReadInstallSlots(const std::wstring& regPath);
// The slot of those that holds folder (both cleaned, compared without
// regard to case), or -1.
int FindInstallSlot(const std::wstring& regPath, const std::wstring& folder);
// The sources as the registry and the shell give them now.
InstallFolderSources ReadInstallFolderSources(const std::wstring& regPath,
                                              const std::wstring& fullName);
// The Program Files folder: the shell's special folder, else the value
// "ProgramFilesDir" of HKLM\Software\Microsoft\Windows\CurrentVersion (at
// most 260 characters); empty when neither gives one.
std::wstring ProgramFilesFolder();
// The first registered folder longer than 3 characters, else the folder
// value when it has 4 characters or more, else Program Files, a backslash
// and the full name. Empty when Program Files is unknown.
std::wstring SuggestInstallFolder(const InstallFolderSources& sources);

// The file virtualisation's copy of installFolder under localAppData:
// "<localAppData>\VirtualStore\<installFolder after its drive>". Empty when
// localAppData has 3 characters or fewer, installFolder has no colon, or
// what follows the drive is empty or climbs out ("..").
std::wstring VirtualStorePath(const std::wstring& localAppData, const std::wstring& installFolder);
// Removes that copy (links inside are removed, never followed) and logs
// the path with " .. OK" or " .. not found". Nothing for folders shorter
// than 4 characters.
void ClearVirtualStore(const std::wstring& installFolder, core::CLogImplW* log);

// Whether folder exists and a new file "$test.bat" can be made in it (the
// file is deleted again).
bool CanWriteFolder(const std::wstring& folder);
// Whether HKEY_LOCAL_MACHINE\<keyPath> can be created (or opened for
// writing); logs "Can not write to reg path: " and the path when not.
bool CanWriteRegistry(const std::wstring& keyPath, core::CLogImplW* log);

}  // namespace logic
