#include "update/archive/zip_file.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "core/crc32.h"

namespace update {
namespace {

const uint32_t kEndSignature = 0x06054B50;
const uint32_t kZip64EndSignature = 0x06064B50;
const uint32_t kZip64LocatorSignature = 0x07064B50;
const uint32_t kCentralSignature = 0x02014B50;
const uint32_t kLocalSignature = 0x04034B50;
const uint32_t kEndSize = 22;
const uint32_t kZip64EndSize = 56;
const uint32_t kZip64LocatorSize = 20;
const uint32_t kCentralSize = 46;
const uint32_t kLocalSize = 30;
// The zip64 end record's size field counts the record without its first
// 12 bytes (signature and the field itself).
const uint64_t kZip64EndLead = 12;
// A field of the classic records that says "the value is in the zip64
// record or extra field".
const uint32_t kZip64Marker32 = 0xFFFFFFFF;
const uint16_t kZip64Marker16 = 0xFFFF;
// The extra field block holding an entry's 64-bit sizes and offset.
const uint16_t kZip64ExtraId = 0x0001;
// General purpose flag: sizes and CRC follow the data instead of the
// local header.
const uint16_t kFlagDataDescriptor = 0x0008;
// Deflate cannot expand data by more than this factor.
const uint64_t kDeflateMaxRatio = 1032;
// Central directories beyond this are refused rather than allocated: a
// directory of a million entries with long names stays well below it.
const uint64_t kMaxDirectorySize = 256u << 20;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Le64(const uint8_t* p) {
  return static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}

// The data of the zip64 block in an extra field area; null when there is
// none or the area is malformed (a block running past its end).
const uint8_t* FindZip64Extra(const uint8_t* extra, uint32_t length, uint16_t* size) {
  for (uint32_t at = 0; length - at >= 4;) {
    const uint16_t id = Le16(extra + at);
    const uint16_t blockSize = Le16(extra + at + 2);
    if (blockSize > length - at - 4) return nullptr;
    if (id == kZip64ExtraId) {
      *size = blockSize;
      return extra + at + 4;
    }
    at += 4u + blockSize;
  }
  return nullptr;
}

// Replaces each saturated field, in the order the format lists them, with
// the next 64-bit value of the zip64 block. Without a block the fields stay
// (an entry of exactly 4 GiB - 1 needs none); false when the block lacks a
// value it must have.
bool TakeZip64Values(const uint8_t* block, uint16_t blockSize, uint64_t* const* fields,
                     int fieldCount) {
  if (!block) return true;
  uint32_t at = 0;
  for (int i = 0; i < fieldCount; ++i) {
    if (*fields[i] != kZip64Marker32) continue;
    if (at > blockSize || blockSize - at < 8u) return false;
    *fields[i] = Le64(block + at);
    at += 8;
  }
  return true;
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

bool CZipFile::ReadAt(uint64_t offset, void* buffer, uint32_t length) {
  if (offset > streamSize_ || length > streamSize_ - offset) return false;
  if (!length) return true;
  return stream_->Seek(static_cast<int64_t>(offset), core::kSeekBegin) &&
         stream_->Read(buffer, static_cast<int32_t>(length));
}

int32_t CZipFile::Open(std::unique_ptr<core::ISimpleReadStream> stream) {
  Close();
  if (!stream) return ZIP_E_INVALIDARG;
  stream_ = std::move(stream);
  if (!stream_->Seek(0, core::kSeekEnd) || stream_->Tell() < 0) return Fail(ZIP_E_NOT_ARCHIVE);
  streamSize_ = static_cast<uint64_t>(stream_->Tell());
  if (streamSize_ < kEndSize) return Fail(ZIP_E_NOT_ARCHIVE);
  Directory directory;
  int32_t found = FindDirectory(&directory);
  if (found != ZIP_OK) return Fail(found);
  // The directory is found by its size right before the record after it.
  if (directory.size > directory.end || directory.size > kMaxDirectorySize ||
      directory.count > directory.size / kCentralSize)
    return Fail(ZIP_E_CORRUPT);
  try {
    directory_.assign(static_cast<size_t>(directory.size), 0);
    entries_.reserve(static_cast<size_t>(directory.count));
  } catch (const std::bad_alloc&) {
    return Fail(ZIP_E_CORRUPT);
  }
  if (!ReadAt(directory.end - directory.size, directory_.data(),
              static_cast<uint32_t>(directory.size)))
    return Fail(ZIP_E_CORRUPT);
  found = ReadEntries(directory.count);
  if (found != ZIP_OK) return Fail(found);
  for (int32_t i = 0; i < Count(); ++i) nameIndex_[GetEntryName(i)] = i;
  return ZIP_OK;
}

// The end record must close the data: an archive comment is not accepted.
// A zip64 locator right before it leads to the zip64 end record.
int32_t CZipFile::FindDirectory(Directory* directory) {
  const uint64_t endOffset = streamSize_ - kEndSize;
  uint8_t end[kEndSize];
  if (!ReadAt(endOffset, end, kEndSize) || Le32(end) != kEndSignature) return ZIP_E_NOT_ARCHIVE;
  uint8_t locator[kZip64LocatorSize];
  if (endOffset >= kZip64LocatorSize &&
      ReadAt(endOffset - kZip64LocatorSize, locator, kZip64LocatorSize) &&
      Le32(locator) == kZip64LocatorSignature)
    return FindZip64Directory(endOffset - kZip64LocatorSize, directory);
  directory->end = endOffset;
  directory->count = Le16(end + 10);
  directory->size = Le32(end + 12);
  return ZIP_OK;
}

// The zip64 end record ends where its locator begins; one archive on one
// disk only.
int32_t CZipFile::FindZip64Directory(uint64_t locatorOffset, Directory* directory) {
  uint8_t locator[kZip64LocatorSize];
  if (!ReadAt(locatorOffset, locator, kZip64LocatorSize)) return ZIP_E_CORRUPT;
  const uint64_t recordOffset = Le64(locator + 8);
  if (Le32(locator + 4) != 0 || Le32(locator + 16) > 1 || recordOffset > locatorOffset ||
      locatorOffset - recordOffset < kZip64EndSize)
    return ZIP_E_CORRUPT;
  uint8_t record[kZip64EndSize];
  if (!ReadAt(recordOffset, record, kZip64EndSize) || Le32(record) != kZip64EndSignature ||
      Le64(record + 4) != locatorOffset - recordOffset - kZip64EndLead ||
      Le32(record + 16) != 0 || Le32(record + 20) != 0 || Le64(record + 24) != Le64(record + 32))
    return ZIP_E_CORRUPT;
  directory->end = recordOffset;
  directory->count = Le64(record + 32);
  directory->size = Le64(record + 40);
  return ZIP_OK;
}

int32_t CZipFile::ReadEntries(uint64_t count) {
  const uint32_t directorySize = static_cast<uint32_t>(directory_.size());
  uint32_t at = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (directorySize - at < kCentralSize) return ZIP_E_CORRUPT;
    uint8_t* record = directory_.data() + at;
    if (Le32(record) != kCentralSignature) return ZIP_E_CORRUPT;
    Entry e;
    e.record = at;
    e.flags = Le16(record + 8);
    e.method = Le16(record + 10);
    e.crc = Le32(record + 16);
    e.compressedSize = Le32(record + 20);
    e.size = Le32(record + 24);
    e.nameLength = Le16(record + 28);
    e.localOffset = Le32(record + 42);
    const uint16_t extraLength = Le16(record + 30);
    const uint64_t length =
        static_cast<uint64_t>(kCentralSize) + e.nameLength + extraLength + Le16(record + 32);
    if (length > directorySize - at) return ZIP_E_CORRUPT;
    uint16_t zip64Size = 0;
    const uint8_t* zip64 =
        FindZip64Extra(record + kCentralSize + e.nameLength, extraLength, &zip64Size);
    uint64_t* const fields[] = {&e.size, &e.compressedSize, &e.localOffset};
    if (!TakeZip64Values(zip64, zip64Size, fields, 3)) return ZIP_E_CORRUPT;
    // Callers allocate the declared size before they extract: a size that
    // the entry's data cannot produce is a lie, not a reason to allocate.
    if (e.compressedSize > streamSize_ || e.localOffset > streamSize_ ||
        (e.method == 0 && e.size != e.compressedSize) ||
        (e.method == 8 && e.size > e.compressedSize * kDeflateMaxRatio + 64))
      return ZIP_E_CORRUPT;
    char* name = reinterpret_cast<char*>(record + kCentralSize);
    for (uint16_t c = 0; c < e.nameLength; ++c)
      if (name[c] == '/') name[c] = '\\';
    entries_.push_back(e);
    at += static_cast<uint32_t>(length);
  }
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
  uint8_t* out = static_cast<uint8_t*>(output);
  // ExtractTo never delivers more than the declared size: output holds it.
  return ExtractTo(index, [&out](const uint8_t* bytes, uint32_t length) {
    memcpy(out, bytes, length);
    out += length;
    return true;
  });
}

// Where the entry's data begins and how many packed bytes it has, from its
// local header. Streamed entries leave the local sizes zero (the directory
// has them); a zip64 local header keeps both sizes in its extra field. The
// method must be the directory's, whose sizes were checked against it.
int32_t CZipFile::DataOffset(const Entry& e, uint64_t* data, uint64_t* packed) {
  uint8_t local[kLocalSize];
  if (!ReadAt(e.localOffset, local, kLocalSize) || Le32(local) != kLocalSignature ||
      Le16(local + 8) != e.method)
    return ZIP_E_CORRUPT;
  const uint16_t nameLength = Le16(local + 26);
  const uint16_t extraLength = Le16(local + 28);
  *packed = Le32(local + 18);
  if (Le16(local + 6) & kFlagDataDescriptor) {
    *packed = e.compressedSize;
  } else if (*packed == kZip64Marker32) {
    std::vector<uint8_t> extra(extraLength);
    if (!ReadAt(e.localOffset + kLocalSize + nameLength, extra.data(), extraLength))
      return ZIP_E_CORRUPT;
    uint16_t zip64Size = 0;
    const uint8_t* zip64 = FindZip64Extra(extra.data(), extraLength, &zip64Size);
    if (!zip64 || zip64Size < 16) return ZIP_E_CORRUPT;
    *packed = Le64(zip64 + 8);
  }
  *data = e.localOffset + kLocalSize + nameLength + extraLength;
  if (*data > streamSize_ || *packed > streamSize_ - *data) return ZIP_E_CORRUPT;
  return ZIP_OK;
}

int32_t CZipFile::ExtractTo(int32_t index, const ZipSink& sink) {
  if (entries_.empty() || !stream_) return ZIP_E_NOT_OPEN;
  if (index < 0 || index >= Count()) return ZIP_E_INVALIDARG;
  if (!sink) return ZIP_E_POINTER;
  const Entry& e = entries_[index];
  if (e.method != 0 && e.method != 8) return ZIP_E_METHOD;
  uint64_t data = 0;
  uint64_t packed = 0;
  const int32_t located = DataOffset(e, &data, &packed);
  if (located != ZIP_OK) return located;

  uint32_t crc = 0;  // the standard CRC-32, 0 for an empty entry
  int32_t result;
  if (e.method == 0) {
    // Never more than the directory's size.
    if (packed != e.size) return ZIP_E_CORRUPT;
    result = Unstore(data, packed, sink, &crc);
  } else {
    result = Inflate(data, packed, e.size, sink, &crc);
  }
  if (result != ZIP_OK) return result;
  return crc == e.crc ? ZIP_OK : ZIP_E_CORRUPT;
}

int32_t CZipFile::Unstore(uint64_t data, uint64_t size, const ZipSink& sink, uint32_t* crc) {
  std::vector<uint8_t> block(size < kChunkSize ? static_cast<size_t>(size) : kChunkSize);
  for (uint64_t done = 0; done < size;) {
    const uint32_t n = size - done < kChunkSize ? static_cast<uint32_t>(size - done) : kChunkSize;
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
int32_t CZipFile::Inflate(uint64_t data, uint64_t packed, uint64_t size, const ZipSink& sink,
                          uint32_t* crc) {
  const uint32_t kInputBlock = 64u << 10;
  std::vector<uint8_t> input(packed < kInputBlock ? (packed ? static_cast<size_t>(packed) : 1)
                                                  : kInputBlock);
  std::vector<uint8_t> output(size < kChunkSize ? (size ? static_cast<size_t>(size) : 1)
                                                : kChunkSize);
  z_stream z = {};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return ZIP_E_CORRUPT;
  uint64_t read = 0;
  uint64_t produced = 0;
  int32_t result = ZIP_E_CORRUPT;
  for (;;) {
    if (z.avail_in == 0 && read < packed) {
      const uint32_t n =
          packed - read < kInputBlock ? static_cast<uint32_t>(packed - read) : kInputBlock;
      if (!ReadAt(data + read, input.data(), n)) break;
      read += n;
      z.next_in = input.data();
      z.avail_in = n;
    }
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    const int status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    const uint32_t n = static_cast<uint32_t>(output.size()) - z.avail_out;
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
      if (produced == size) result = ZIP_OK;
      break;
    }
  }
  inflateEnd(&z);
  return result;
}

}  // namespace update
