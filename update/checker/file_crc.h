// CRC-32 of installed files, read in bounded blocks so that a large file
// never sits in memory whole, and the check of many files at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace core {
class CLogImplW;
}

namespace update {

// Small enough that a block read is still in the processor's cache when
// its CRC is taken.
const size_t kCrcBlockSize = 256 << 10;

// CRC-32 and size of the file at path (opened for reading, shared for
// reading). False, detail in GetLastError, when it cannot be opened or
// read, or when stop (if given) is set while it is read.
bool FileCrc(const std::wstring& path, uint32_t* crc, uint64_t* size,
             const std::atomic<bool>* stop = nullptr);

// The file exists and has exactly this size and CRC-32 (an empty file
// matches an empty entry whether it gives 0 or 0xFFFFFFFF as its CRC).
bool FileMatches(const std::wstring& path, uint32_t crc, uint32_t size,
                 const std::atomic<bool>* stop = nullptr);

// What reading one installed file gave.
struct FileRead {
  bool read = false;  // false: it could not be read (error), or the check stopped
  uint32_t error = 0;  // the system error when it could not be read
  uint32_t crc = 0;
  uint64_t size = 0;
};

// FileCrc of every path, several files at a time (one per processor, up to
// a few), so that reading one file overlaps the CRC of another and a warm
// cache is read at the speed of the machine. One result per path, in
// order. Once stop is set the files not yet read are left unread. A reader
// that does not end within its limit is left to finish (a line in log, when
// given); its file stays unread.
std::vector<FileRead> ReadFiles(const std::vector<std::wstring>& paths,
                                const std::atomic<bool>& stop, core::CLogImplW* log = nullptr);

}  // namespace update
