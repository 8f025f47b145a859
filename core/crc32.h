// CRC-32 as the update manifests store it: reflected polynomial 0xEDB88320,
// start 0xFFFFFFFF, final XOR 0xFFFFFFFF.
#pragma once

#include <cstddef>
#include <cstdint>

// CRC of one block. Zero bytes give 0xFFFFFFFF (the manifests rely on it).
uint32_t Crc32(const void* data, size_t length);

// Continues a CRC over a further block: Crc32Update(B, Crc32(A)) is the CRC
// of A followed by B. Zero bytes return previous unchanged.
uint32_t Crc32Update(const void* data, size_t length, uint32_t previous);

namespace core {

// The CRC the manifests store for an empty file (Crc32 of zero bytes).
constexpr uint32_t kEmptyCrc = 0xFFFFFFFFu;

// Whether a file of size bytes with this CRC-32 is the one a manifest entry
// of expectedSize and expectedCrc describes. An empty file is intact with
// either kEmptyCrc or 0 on both sides: common CRC tools write 0 for it, and
// a running CRC over no blocks is 0 too.
bool SizeAndCrcMatch(uint64_t size, uint32_t crc, uint64_t expectedSize, uint32_t expectedCrc);

// The byte-wise table walk; kept as the reference the fast paths must match.
uint32_t Crc32UpdateBytewise(const void* data, size_t length, uint32_t previous);

// Slicing-by-8, for processors without carry-less multiply.
uint32_t Crc32UpdateSlicing8(const void* data, size_t length, uint32_t previous);

// Name of the implementation Crc32Update picked for this processor.
const char* Crc32Implementation();

}  // namespace core
