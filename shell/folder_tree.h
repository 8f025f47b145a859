// Counting, testing and removing folder trees, for the shortcut folders
// and the installation folders that the launcher and its assistant tidy.
// Links (symbolic links, junctions: reparse points) are never followed:
// they count as one item and are removed themselves, never their targets.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace shell {

// Calls visit for every entry that pattern (a folder and a mask, e.g.
// "C:\\x\\*.lnk") lists, except "." and "..", until visit returns false.
// False when the folder cannot be listed.
bool ForEachEntry(const std::wstring& pattern,
                  const std::function<bool(const WIN32_FIND_DATAW&)>& visit);

// True when the entry the data describes is a link.
bool IsLinkEntry(const WIN32_FIND_DATAW& data);

// Raises *counter by the number of entries below folder: files, folders
// and links, the content of subfolders included (links are not entered). A
// folder that cannot be listed adds nothing.
void CountItems(const std::wstring& folder, int* counter);

// True when folder is not an existing folder, cannot be listed, or holds
// nothing; false at its first entry.
bool IsFolderEmpty(const std::wstring& folder);

// Deletes folder (one trailing backslash allowed) with everything in it.
// A link inside is removed as a link; a folder that is itself a link is
// removed as a link. Returns whether the folder itself was removed: false
// when it cannot be listed or anything in it stays, and for a path of
// fewer than 4 characters (a drive's root, or relative), which is left.
bool RemoveFolderTree(const std::wstring& folder);

}  // namespace shell
