/*
 * Reads a ZIP archive from a seekable stream. Open loads the central directory, which sits just
 * ahead of the end record, checks each record against the stream size, and builds entries_ and the
 * name index. Extract or ExtractTo then read an entry's local header and unpack its stored or
 * deflated data block by block through a sink. Every read goes through ReadAt, which bounds offset
 * and length by streamSize_. A failure in Open calls Close, so later calls see no entries.
 */
#include "update/archive/zip_file.h"

#include <zlib.h>

#include <cstring>

#include "core/crc32.h"

namespace update {
namespace {

// Signatures and fixed record sizes of the end-of-central-directory record, the central header and
// the local header, as the ZIP format defines them.
const uint32_t kEndSignature = 0x06054B50;
const uint32_t kCentralSignature = 0x02014B50;
const uint32_t kLocalSignature = 0x04034B50;
const uint32_t kEndSize = 22;
const uint32_t kCentralSize = 46;
const uint32_t kLocalSize = 30;
// General purpose flag: sizes and CRC follow the data instead of the
// local header.
const uint16_t kFlagDataDescriptor = 0x0008;
// Deflate cannot expand data by more than this factor.
const uint64_t kDeflateMaxRatio = 1032;

// Little-endian readers: bytes 50 4B 05 06 give 0x06054B50, the end signature.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

CZipFile::~CZipFile() { Close(); }

void CZipFile::Close() {
  directory_.clear();
  entries_.clear();
  nameIndex_.clear();
  if (stream_) stream_->Close();
  stream_.reset();
  streamSize_ = 0;
}

// Closes before returning, so a failed Open leaves no partial entries or stream behind.
int32_t CZipFile::Fail(int32_t result) {
  Close();
  return result;
}

bool CZipFile::ReadAt(uint32_t offset, void* buffer, uint32_t length) {
  // Checks length against the room left after offset rather than computing offset + length, which
  // could wrap in 32 bits. For example, offset 10 with length 0xFFFFFFF8 is refused.
  if (offset > streamSize_ || length > streamSize_ - offset) return false;
  // A zero-length read succeeds without seeking, so an empty read at the very end works.
  if (!length) return true;
  return stream_->Seek(static_cast<int32_t>(offset), core::kSeekBegin) &&
         stream_->Read(buffer, static_cast<int32_t>(length));
}

int32_t CZipFile::Open(std::unique_ptr<core::ISimpleReadStream> stream) {
  Close();
  if (!stream) return ZIP_E_INVALIDARG;
  stream_ = std::move(stream);
  // Seeks to the end to learn the size; a negative Tell is refused before the cast to unsigned.
  if (!stream_->Seek(0, core::kSeekEnd) || stream_->Tell() < 0) return Fail(ZIP_E_NOT_ARCHIVE);
  streamSize_ = static_cast<uint32_t>(stream_->Tell());
  if (streamSize_ < kEndSize) return Fail(ZIP_E_NOT_ARCHIVE);

  // The end record must close the data: an archive comment is not accepted.
  const uint32_t endOffset = streamSize_ - kEndSize;
  // With no archive comment, the end record is exactly the last 22 bytes.
  uint8_t end[kEndSize];
  if (!ReadAt(endOffset, end, kEndSize) || Le32(end) != kEndSignature)
    return Fail(ZIP_E_NOT_ARCHIVE);
  // Offset 10 holds the total entry count and offset 12 the directory size. The directory's own
  // offset field is not used.
  const uint32_t count = Le16(end + 10);
  const uint32_t directorySize = Le32(end + 12);
  // The directory is found by its size right before the end record.
  if (directorySize > endOffset || static_cast<uint64_t>(count) * kCentralSize > directorySize)
    return Fail(ZIP_E_CORRUPT);
  // The check above bounds the directory by the stream and count by the directory (3 entries need
  // at least 138 bytes), so this allocation stays within data the stream holds.
  directory_.assign(directorySize, 0);
  if (!ReadAt(endOffset - directorySize, directory_.data(), directorySize))
    return Fail(ZIP_E_CORRUPT);

  entries_.reserve(count);
  uint32_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Each record is checked to fit before its fixed fields are read.
    if (directorySize - at < kCentralSize) return Fail(ZIP_E_CORRUPT);
    uint8_t* record = directory_.data() + at;
    if (Le32(record) != kCentralSignature) return Fail(ZIP_E_CORRUPT);
    Entry e;
    e.record = at;
    // Field offsets in the central record: flags at 8, method at 10, CRC at 16, sizes at 20 and
    // 24, name length at 28, extra and comment lengths at 30 and 32, local header offset at 42.
    e.flags = Le16(record + 8);
    e.crc = Le32(record + 16);
    e.compressedSize = Le32(record + 20);
    e.size = Le32(record + 24);
    e.nameLength = Le16(record + 28);
    e.localOffset = Le32(record + 42);
    // A record is the fixed part plus name, extra field and comment; at advances by this length to
    // the next record.
    const uint64_t length = static_cast<uint64_t>(kCentralSize) + e.nameLength +
                            Le16(record + 30) + Le16(record + 32);
    if (length > directorySize - at) return Fail(ZIP_E_CORRUPT);
    // Callers allocate the declared size before they extract: a size that
    // the entry's data cannot produce is a lie, not a reason to allocate.
    const uint16_t method = Le16(record + 10);
    // Stored data must declare equal sizes. Deflated data may claim at most 1032 times its packed
    // size plus 64, so a 100-byte packed entry may claim up to 103264 bytes.
    if (e.compressedSize > streamSize_ || (method == 0 && e.size != e.compressedSize) ||
        (method == 8 && e.size > static_cast<uint64_t>(e.compressedSize) * kDeflateMaxRatio + 64))
      return Fail(ZIP_E_CORRUPT);
    char* name = reinterpret_cast<char*>(record + kCentralSize);
    // Names are rewritten in place inside directory_, so GetEntryName and the name index both see
    // backslashes.
    for (uint16_t c = 0; c < e.nameLength; ++c)
      if (name[c] == '/') name[c] = '\\';
    entries_.push_back(e);
    at += static_cast<uint32_t>(length);
  }
  // For duplicate names the later index wins, since each assignment overwrites the earlier one.
  for (int32_t i = 0; i < Count(); ++i) nameIndex_[GetEntryName(i)] = i;
  return ZIP_OK;
}

std::string CZipFile::GetEntryName(int32_t index) const {
  if (index < 0 || index >= Count()) return std::string();
  const Entry& e = entries_[index];
  return std::string(reinterpret_cast<const char*>(directory_.data() + e.record + kCentralSize),
                     e.nameLength);
}

int32_t CZipFile::Find(const std::string& name, int32_t* index) const {
  if (!index) return ZIP_E_POINTER;
  // Only entries_ is tested, so an open archive with no entries also reports not open.
  if (entries_.empty()) return ZIP_E_NOT_OPEN;
  auto found = nameIndex_.find(name);
  if (found == nameIndex_.end()) return ZIP_NOT_FOUND;
  *index = found->second;
  return ZIP_OK;
}

int64_t CZipFile::GetEntrySize(int32_t index) const {
  if (index < 0 || index >= Count()) return -1;
  return entries_[index].size;
}

int32_t CZipFile::Extract(int32_t index, void* output) {
  if (entries_.empty() || !stream_) return ZIP_E_NOT_OPEN;
  if (index < 0 || index >= Count()) return ZIP_E_INVALIDARG;
  if (!output) return ZIP_E_POINTER;
  uint8_t* out = static_cast<uint8_t*>(output);
  // ExtractTo never delivers more than the declared size: output holds it.
  return ExtractTo(index, [&out](const uint8_t* bytes, uint32_t length) {
    memcpy(out, bytes, length);
    out += length;
    return true;
  });
}

int32_t CZipFile::ExtractTo(int32_t index, const ZipSink& sink) {
  if (entries_.empty() || !stream_) return ZIP_E_NOT_OPEN;
  if (index < 0 || index >= Count()) return ZIP_E_INVALIDARG;
  if (!sink) return ZIP_E_POINTER;
  const Entry& e = entries_[index];

  uint8_t local[kLocalSize];
  // The local header is read at extraction time. Its method and its name and extra lengths, not
  // the directory's, decide where the data starts and how it is decoded.
  if (!ReadAt(e.localOffset, local, kLocalSize) || Le32(local) != kLocalSignature)
    return ZIP_E_CORRUPT;
  const uint16_t method = Le16(local + 8);
  // Streamed entries leave the local sizes zero; the directory has them.
  const uint32_t packed = (Le16(local + 6) & kFlagDataDescriptor) ? e.compressedSize
                                                                  : Le32(local + 18);
  // Data starts after the 30-byte local header, its name (length at 26) and its extra field
  // (length at 28). The sum is taken in 64 bits so a header near the end cannot wrap.
  const uint64_t dataOffset =
      static_cast<uint64_t>(e.localOffset) + kLocalSize + Le16(local + 26) + Le16(local + 28);
  // Both the start and the packed length must lie inside the stream before any data is read.
  if (dataOffset > streamSize_ || packed > streamSize_ - dataOffset) return ZIP_E_CORRUPT;
  const uint32_t data = static_cast<uint32_t>(dataOffset);

  uint32_t crc = 0;  // the standard CRC-32, 0 for an empty entry
  int32_t result;
  // Method 0 means stored and method 8 deflated; any other method is refused.
  if (method == 0) {
    // Never more than the directory's size.
    if (packed != e.size) return ZIP_E_CORRUPT;
    result = Unstore(data, packed, sink, &crc);
  } else if (method == 8) {
    result = Inflate(data, packed, e.size, sink, &crc);
  } else {
    return ZIP_E_METHOD;
  }
  if (result != ZIP_OK) return result;
  // The CRC is compared only after the sink has received every byte.
  return crc == e.crc ? ZIP_OK : ZIP_E_CORRUPT;
}

int32_t CZipFile::Unstore(uint32_t data, uint32_t size, const ZipSink& sink, uint32_t* crc) {
  // The block is no larger than the entry, so a 10-byte stored entry allocates 10 bytes, not 256
  // KiB. An empty entry skips the loop and keeps crc 0.
  std::vector<uint8_t> block(size < kChunkSize ? size : kChunkSize);
  for (uint32_t done = 0; done < size;) {
    const uint32_t n = size - done < kChunkSize ? size - done : kChunkSize;
    if (!ReadAt(data + done, block.data(), n)) return ZIP_E_CORRUPT;
    *crc = Crc32Update(block.data(), n, *crc);
    if (!sink(block.data(), n)) return ZIP_E_ABORTED;
    done += n;
  }
  return ZIP_OK;
}

// Raw inflate (window bits -15) from bounded input blocks into a bounded
// output block. A stream that stops short, goes on past its end or gives
// more than the entry declares is damaged.
int32_t CZipFile::Inflate(uint32_t data, uint32_t packed, uint32_t size, const ZipSink& sink,
                          uint32_t* crc) {
  const uint32_t kInputBlock = 64u << 10;
  // Buffers shrink to the data when it is smaller than a block, with at least one byte so data()
  // points somewhere for an empty entry.
  std::vector<uint8_t> input(packed < kInputBlock ? (packed ? packed : 1) : kInputBlock);
  std::vector<uint8_t> output(size < kChunkSize ? (size ? size : 1) : kChunkSize);
  z_stream z = {};
  // Negative window bits select raw deflate with no zlib header, the form ZIP stores.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return ZIP_E_CORRUPT;
  uint32_t read = 0;
  uint32_t produced = 0;
  int32_t result = ZIP_E_CORRUPT;
  for (;;) {
    // New input is loaded only once the previous block is used up, and never past packed bytes.
    if (z.avail_in == 0 && read < packed) {
      const uint32_t n = packed - read < kInputBlock ? packed - read : kInputBlock;
      if (!ReadAt(data + read, input.data(), n)) break;
      read += n;
      z.next_in = input.data();
      z.avail_in = n;
    }
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    const int status = inflate(&z, Z_NO_FLUSH);
    // Any status other than progress or stream end breaks out with result still ZIP_E_CORRUPT.
    if (status != Z_OK && status != Z_STREAM_END) break;
    const uint32_t n = static_cast<uint32_t>(output.size()) - z.avail_out;
    // Output beyond the declared size stops the loop before the sink sees it, so the sink never
    // gets more than size bytes.
    if (n > size - produced) break;
    if (n) {
      *crc = Crc32Update(output.data(), n, *crc);
      if (!sink(output.data(), n)) {
        result = ZIP_E_ABORTED;
        break;
      }
      produced += n;
    }
    if (status == Z_STREAM_END) {
      // Success needs both the end of the deflate stream and exactly size bytes produced; a
      // shorter output stays corrupt.
      if (produced == size) result = ZIP_OK;
      break;
    }
  }
  // Reached on every path after a successful init, so zlib's state is always freed.
  inflateEnd(&z);
  return result;
}

}  // namespace update
