// CRC-32 of installed files, read in bounded blocks so that a large file
// never sits in memory whole.
#pragma once

#include <cstdint>
#include <string>

namespace update {

const size_t kCrcBlockSize = 1 << 20;

// CRC-32 and size of the file at path (opened for reading, shared for
// reading). False, detail in GetLastError, when it cannot be opened or read.
bool FileCrc(const std::wstring& path, uint32_t* crc, uint64_t* size);

// The file exists and has exactly this size and CRC-32.
bool FileMatches(const std::wstring& path, uint32_t crc, uint32_t size);

}  // namespace update
