// Checks on entry names read from archives, shared by the ZIP and RAR code.
#pragma once

#include <string>

namespace core {

// True when writing the entry under its name could land outside the folder
// it is extracted to, or the name names no file at all:
//  - empty, or naming the start folder itself ("." or "a\..");
//  - absolute: a leading backslash or slash (also "\\server\share");
//  - a colon anywhere: a drive ("C:\a", "C:a") or an NTFS stream ("a:b");
//  - ".." segments that climb above the start ("..\a", "a\..\..\b");
//  - a segment of only dots and spaces other than "." and "..", which
//    Windows may trim to ".." or to nothing ("... ", ". .").
// Both "\" and "/" separate segments. "a\..\b" and "a..b" are safe.
bool IsUnsafeEntryName(const std::string& name);

}  // namespace core
