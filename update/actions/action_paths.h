// The paths the post-update actions and migrations work on, checked so that
// nothing outside the installation is ever touched, and the arguments of the
// renaming copy of the launcher ("/setlongname").
#pragma once

#include <cstdint>
#include <string>

namespace update {

// Whether relative names a place inside a folder by its text alone: not
// empty, no drive or stream colon, no leading separator ('\\' or '/'), and
// no ".." between separators.
bool IsInsideRelativePath(const std::wstring& relative);
// The full path of folder\relative (a trailing backslash kept) when it lies
// strictly inside folder, as the system resolves it; false (nothing in
// *full) when relative fails IsInsideRelativePath or resolves to folder
// itself or a place outside it.
bool ResolveInside(const std::wstring& folder, const std::wstring& relative, std::wstring* full);
// Whether name can stand alone as the name of a folder: not empty, not "."
// or "..", and none of the characters Windows refuses in a name (separators
// and colon among them).
bool IsPlainFolderName(const std::wstring& name);

// An installation folder split at its last backslash: parent keeps that
// backslash ("C:\\Games\\"); name is the rest.
struct FolderParts {
  std::wstring parent, name;
};
FolderParts SplitInstallFolder(const std::wstring& installFolder);

// The installation's new folder after a change of its long name: the parent
// followed by the folder's name in which the first occurrence of oldLongName
// (ignoring case) is replaced by newLongName. Empty when oldLongName does
// not occur, or when the new name is not a plain folder name (it would move
// the installation somewhere else).
std::wstring RenamedInstallFolder(const std::wstring& installFolder, const std::wstring& oldLongName,
                                  const std::wstring& newLongName);

// What the renaming copy is told: the installation, where it goes, and the
// old identity it leaves (full paths and names), with the action's id (0
// for none).
struct SetLongNameArguments {
  std::wstring installFolder, newFolder, oldShortName, oldLongName, oldRegPath, oldIconName;
  int32_t id = 0;
};
// "/setlongname" and the six values in double quotes, then the id. False
// (nothing in *text) when a value holds a double quote, which the copy
// could not read back.
bool ComposeSetLongNameArguments(const SetLongNameArguments& arguments, std::wstring* text);

}  // namespace update
