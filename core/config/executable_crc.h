// The checksum of the launcher's own executable with the distributor slots
// left out, so patched copies keep the checksum of the unpatched build.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "core/file.h"  // ModulePath, used by most readers of the checksum

namespace core {

// Over data (or, when data is null, the running executable's file): returns
// ERROR_SUCCESS and the checksum, or the system error code of reading the
// file. variant 0 counts only non-empty ranges; variant 1 toggles on every
// offset (see the source). The slot sizes come from the slot resources of
// slotModule (null: the running executable); a tool checking another
// launcher file passes that file loaded as a data file.
DWORD ExecutableCrc(const std::string* data, int variant, uint32_t* crc,
                    HMODULE slotModule = nullptr);

// Reads a file for the checksum, retrying up to 10 more times 250 ms apart
// while it cannot be opened (it may still be being written).
DWORD ReadFileForCrc(const std::wstring& path, std::string& data);

}  // namespace core
