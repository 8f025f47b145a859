// Telling a file from a link to a file where the system does not mark the
// link: Wine reports a symbolic link to a file as a plain file, and
// deleting it or setting its rights reaches the file it points to. A
// path whose final path (the one the system resolves) is not its own is a
// link, and is left alone.
#pragma once

#include <windows.h>

#include <string>

namespace shell {

// The final path of the file or folder at path (links resolved), without
// the "\\?\" prefix; empty when it cannot be opened.
std::wstring FinalPath(const std::wstring& path);
// The final path of handle's file, as FinalPath.
std::wstring FinalPathOf(HANDLE handle);

}  // namespace shell
