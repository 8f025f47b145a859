// The system's folder dialog as the installer uses it: the shell's folder
// tree with an edit line added below it, in which the player sees the
// folder the installation would go to (the selected folder and the default
// folder name) and may type one that does not exist yet.
#pragma once

#include <windows.h>

#include <string>

namespace logic {

struct FolderBrowseRequest {
  HWND owner = nullptr;        // the dialog; null: no owner
  std::wstring title;          // the text above the tree
  std::wstring initialFolder;  // selected and shown at first; may be empty
  std::wstring defaultName;    // appended to another selected folder; may be empty
};

// The folder the dialog starts in: folder itself when it exists, otherwise
// folder cleaned (CleanFolder) and cut at its last backslash until what is
// left exists (a drive keeps its backslash). Empty when nothing exists.
std::wstring InitialBrowseFolder(const std::wstring& folder);

// What the edit line shows for the selected folder's path: the path
// without its trailing backslash, followed by a backslash and defaultName
// when neither is empty and the path is not the initial folder (compared
// without case).
std::wstring SuggestedFolderText(const std::wstring& selectedPath, const std::wstring& initialFolder,
                                 const std::wstring& defaultName);

// Shows the dialog modally (COM must be initialised on this thread). True
// when the player confirmed a file-system folder; *typed is then the edit
// line's text as the player left it, not cleaned. False when the dialog was
// cancelled or could not be shown (logged by the caller).
bool BrowseForFolder(const FolderBrowseRequest& request, std::wstring* typed);

}  // namespace logic
