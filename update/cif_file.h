// "CIF.dat": the CRC-32 of the launcher's built-in "config.xml" (4 bytes,
// little-endian), kept in the installation folder. A launcher whose built-in
// configuration changed must not keep the server data of the old one.
#pragma once

#include <cstdint>
#include <string>

namespace update {

// True ("changed") unless the file at path holds exactly configCrc; a
// changed file is written anew with configCrc.
bool CifFileChanged(const std::wstring& path, uint32_t configCrc);

// Checks "CIF.dat" in folder and, when the configuration changed, deletes
// the saved client update data "CUD.dat" beside it, and only then records
// configCrc: while "CUD.dat" stays (it could not be deleted, or the
// launcher died first) the next check finds the change again. True when it
// changed.
bool DiscardStaleCud(const std::wstring& folder, uint32_t configCrc);

// A file in folder: name alone for an empty folder, else with a backslash
// between them.
std::wstring InFolder(const std::wstring& folder, const wchar_t* name);

}  // namespace update
