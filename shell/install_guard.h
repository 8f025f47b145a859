// The check that stands between a folder named by something every user may
// write (the installation slots, an uninstall command line) and its
// deletion or opened rights: system and user folders are never
// installations, and an installation holds its launcher file. Shared by
// the assistant and the launcher's portable uninstaller.
#pragma once

#include <string>

namespace shell {

// Why a folder is refused, or Accepted.
enum class FolderVerdict {
  Accepted,
  NotAFolder,       // missing, a file, or a path that cannot be made full
  Link,             // the folder is a link or junction: its target is elsewhere
  DriveRoot,        // the root of a drive or network share
  SystemFolder,     // the Windows folder or a Program Files root, or holds one
  ProfileFolder,    // the profiles folder, a user's or all users' profile
                    // root, or a known user folder, or holds one
  NoLauncherFile,   // the folder does not hold the installation's launcher
};

// "Accepted", "DriveRoot" and likewise, for the log.
const wchar_t* FolderVerdictName(FolderVerdict verdict);

// Whether folder may have its rights opened to all users: it must exist and
// be none of the system or user folders above (nor hold one).
FolderVerdict CheckRightsFolder(const std::wstring& folder);

// Whether folder may be deleted as an installation: CheckRightsFolder, and
// launcherName (a plain file name) is a file in it.
FolderVerdict CheckInstallationFolder(const std::wstring& folder, const std::wstring& launcherName);

}  // namespace shell
