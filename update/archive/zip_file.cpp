#include "update/archive/zip_file.h"

#include <zlib.h>

#include <cstring>

#include "core/crc32.h"

namespace update {
namespace {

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

int32_t CZipFile::Fail(int32_t result) {
  Close();
  return result;
}

bool CZipFile::ReadAt(uint32_t offset, void* buffer, uint32_t length) {
  if (offset > streamSize_ || length > streamSize_ - offset) return false;
  if (!length) return true;
  return stream_->Seek(static_cast<int32_t>(offset), kSeekBegin) &&
         stream_->Read(buffer, static_cast<int32_t>(length));
}

int32_t CZipFile::Open(std::unique_ptr<ISimpleReadStream> stream) {
  Close();
  if (!stream) return ZIP_E_INVALIDARG;
  stream_ = std::move(stream);
  if (!stream_->Seek(0, kSeekEnd) || stream_->Tell() < 0) return Fail(ZIP_E_NOT_ARCHIVE);
  streamSize_ = static_cast<uint32_t>(stream_->Tell());
  if (streamSize_ < kEndSize) return Fail(ZIP_E_NOT_ARCHIVE);

  // The end record must close the data: an archive comment is not accepted.
  const uint32_t endOffset = streamSize_ - kEndSize;
  uint8_t end[kEndSize];
  if (!ReadAt(endOffset, end, kEndSize) || Le32(end) != kEndSignature)
    return Fail(ZIP_E_NOT_ARCHIVE);
  const uint32_t count = Le16(end + 10);
  const uint32_t directorySize = Le32(end + 12);
  // The directory is found by its size right before the end record.
  if (directorySize > endOffset || static_cast<uint64_t>(count) * kCentralSize > directorySize)
    return Fail(ZIP_E_CORRUPT);
  directory_.assign(directorySize, 0);
  if (!ReadAt(endOffset - directorySize, directory_.data(), directorySize))
    return Fail(ZIP_E_CORRUPT);

  entries_.reserve(count);
  uint32_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (directorySize - at < kCentralSize) return Fail(ZIP_E_CORRUPT);
    uint8_t* record = directory_.data() + at;
    if (Le32(record) != kCentralSignature) return Fail(ZIP_E_CORRUPT);
    Entry e;
    e.record = at;
    e.flags = Le16(record + 8);
    e.crc = Le32(record + 16);
    e.compressedSize = Le32(record + 20);
    e.size = Le32(record + 24);
    e.nameLength = Le16(record + 28);
    e.localOffset = Le32(record + 42);
    const uint64_t length = static_cast<uint64_t>(kCentralSize) + e.nameLength +
                            Le16(record + 30) + Le16(record + 32);
    if (length > directorySize - at) return Fail(ZIP_E_CORRUPT);
    // Callers allocate the declared size before they extract: a size that
    // the entry's data cannot produce is a lie, not a reason to allocate.
    const uint16_t method = Le16(record + 10);
    if (e.compressedSize > streamSize_ || (method == 0 && e.size != e.compressedSize) ||
        (method == 8 && e.size > static_cast<uint64_t>(e.compressedSize) * kDeflateMaxRatio + 64))
      return Fail(ZIP_E_CORRUPT);
    char* name = reinterpret_cast<char*>(record + kCentralSize);
    for (uint16_t c = 0; c < e.nameLength; ++c)
      if (name[c] == '/') name[c] = '\\';
    entries_.push_back(e);
    at += static_cast<uint32_t>(length);
  }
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
  const Entry& e = entries_[index];

  uint8_t local[kLocalSize];
  if (!ReadAt(e.localOffset, local, kLocalSize) || Le32(local) != kLocalSignature)
    return ZIP_E_CORRUPT;
  const uint16_t method = Le16(local + 8);
  // Streamed entries leave the local sizes zero; the directory has them.
  const uint32_t packed = (Le16(local + 6) & kFlagDataDescriptor) ? e.compressedSize
                                                                  : Le32(local + 18);
  const uint64_t dataOffset =
      static_cast<uint64_t>(e.localOffset) + kLocalSize + Le16(local + 26) + Le16(local + 28);
  if (dataOffset > streamSize_) return ZIP_E_CORRUPT;
  const uint32_t data = static_cast<uint32_t>(dataOffset);

  if (method == 0) {
    // The output holds exactly the directory's size: never more.
    if (packed != e.size || !ReadAt(data, output, packed)) return ZIP_E_CORRUPT;
  } else if (method == 8) {
    if (packed > streamSize_ - data) return ZIP_E_CORRUPT;
    std::vector<uint8_t> input(packed ? packed : 1);
    if (!ReadAt(data, input.data(), packed)) return ZIP_E_CORRUPT;
    z_stream z = {};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return ZIP_E_CORRUPT;
    z.next_in = input.data();
    z.avail_in = packed;
    z.next_out = static_cast<Bytef*>(output);
    z.avail_out = e.size;
    const int result = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    // A stream that stops short or wants more room than the entry declares
    // is damaged, not a success.
    if (result != Z_STREAM_END || produced != e.size) return ZIP_E_CORRUPT;
  } else {
    return ZIP_E_METHOD;
  }
  // The standard CRC-32, 0 for an empty entry.
  if (Crc32Update(output, e.size, 0) != e.crc) return ZIP_E_CORRUPT;
  return ZIP_OK;
}

}  // namespace update
