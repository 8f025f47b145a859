// Shell shortcuts (.lnk files) of the launcher and of the applications it
// installs, in the shell's special folders: creating them, finding their
// files, and removing them with the folders they leave behind. No state;
// every call uses COM on the calling thread for its own duration, so any
// thread may call them.
#pragma once

#include <string>

namespace shell {

struct ShortcutSpec {
  std::wstring target;     // the file the shortcut starts
  std::wstring name;       // the shortcut's file name without ".lnk"
  int csidl = 0;           // the special folder (CSIDL_ value)
  std::wstring subfolder;  // a folder inside it, or empty
};

// The shortcut's folder: the special folder, or its subfolder when one is
// given. Empty when the special folder cannot be found or the subfolder is
// not a relative path inside it.
std::wstring ShortcutFolder(int csidl, const std::wstring& subfolder);

// The path of the shortcut's file, "<folder>\\<name>.lnk", computed without
// touching the file system. Empty when the target or the name is empty, the
// name is not a plain file name, or the folder cannot be found.
std::wstring GetShortcutPath(const ShortcutSpec& shortcut);

// Creates (or replaces) the shortcut: it starts the target with arguments
// in the target's folder and shows the target's icon at iconIndex. Creates
// the subfolder (one level) when missing. With folderIcon the shortcut's
// folder shows the same icon (kept in its "Desktop.ini"). False when the
// target or name is empty or not usable, or the shortcut cannot be saved
// or the folder icon cannot be set (detail in GetLastError where the
// system gives one).
bool CreateShortcut(const ShortcutSpec& shortcut, const std::wstring& arguments, int iconIndex,
                    bool folderIcon);

// Deletes the shortcut's file (a missing file is no error), then tidies its
// subfolder when one is given: removed when it holds nothing, or nothing
// but "Desktop.ini". False only when the shortcut's path cannot be made.
bool DeleteShortcut(const ShortcutSpec& shortcut);

// Deletes the shortcut "Uninstall <name>" to target from the Programs menu
// of all users (allUsers) or of the user, in subfolder. The result of
// DeleteShortcut.
bool DeleteUninstallShortcut(const std::wstring& target, const std::wstring& name,
                             const std::wstring& subfolder, bool allUsers);

// Deletes every shortcut that starts target, whatever its name, directly in
// the desktops and Start menus of the user and of all users and in their
// Programs subfolder programsSubfolder (tidied as DeleteShortcut does).
// Targets are compared without regard to case, quotes, forward slashes or
// doubled backslashes. False when target is empty or the search cannot be
// set up.
bool DeleteAllShortcuts(const std::wstring& target, const std::wstring& programsSubfolder);

// Whose shortcuts a sweep reaches.
enum class ShortcutOwners { kUserAndAllUsers, kUserOnly };

// Deletes every shortcut that starts installFolder or anything below it,
// whatever its name: directly in the desktops, Start menus and Programs
// menus of the user and (unless owners is kUserOnly) of all users, in their
// Programs subfolder programsSubfolder (tidied as DeleteShortcut does) and
// in extraFolder when it is not empty. Shortcuts to anything else stay.
// Targets are compared as DeleteAllShortcuts compares them. False, with
// nothing deleted, when installFolder is shorter than "C:\x" or the search
// cannot be set up.
bool DeleteInstallationShortcuts(const std::wstring& installFolder,
                                 const std::wstring& programsSubfolder,
                                 const std::wstring& extraFolder,
                                 ShortcutOwners owners = ShortcutOwners::kUserAndAllUsers);

}  // namespace shell
