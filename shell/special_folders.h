// The shell's special folders (desktop, Start menu, Programs, local
// application data) by their shell folder identifiers, for the shortcut
// routines of the launcher and of its assistant.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace shell {

// The file-system path of the special folder csidl (a CSIDL_ value, e.g.
// CSIDL_COMMON_PROGRAMS). False, with *path emptied, when COM cannot be used
// on this thread or the folder has no file-system path.
bool GetSpecialFolder(int csidl, std::wstring* path);

// A name that stands for one entry inside a folder: not empty, not "." or
// "..", without a separator or a drive colon.
bool IsPlainName(const std::wstring& name);
// A relative path of plain names below a folder, or empty; a path that
// climbs out ("..") or starts elsewhere ("C:", "\\") is not one.
bool IsRelativeSubfolder(const std::wstring& subfolder);

}  // namespace shell
