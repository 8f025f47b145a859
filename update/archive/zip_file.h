// Reader of the ZIP container held in an ISimpleReadStream. The archive is
// untrusted: every size, offset and count it declares is checked against the
// data before it is used.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/archive/simple_read_stream.h"

namespace update {

enum ZipResult : int32_t {
  ZIP_OK = 0,
  ZIP_NOT_FOUND = 1,
  ZIP_E_NOT_ARCHIVE = static_cast<int32_t>(0x800400C9),
  ZIP_E_CORRUPT = static_cast<int32_t>(0x800400CA),
  ZIP_E_METHOD = static_cast<int32_t>(0x800400CC),
  ZIP_E_NOT_OPEN = static_cast<int32_t>(0x800400CD),
  // ExtractTo: the sink asked to stop.
  ZIP_E_ABORTED = static_cast<int32_t>(0x80004004),
  ZIP_E_INVALIDARG = static_cast<int32_t>(0x80070057),
  ZIP_E_POINTER = static_cast<int32_t>(0x80004003),
};

// Receives an entry's bytes in order, in blocks of at most
// CZipFile::kChunkSize; false stops the extraction.
using ZipSink = std::function<bool(const uint8_t* bytes, uint32_t length)>;

class CZipFile {
 public:
  // Largest block ExtractTo hands to its sink.
  static constexpr uint32_t kChunkSize = 256u << 10;

  CZipFile() = default;
  virtual ~CZipFile();
  CZipFile(const CZipFile&) = delete;
  CZipFile& operator=(const CZipFile&) = delete;

  // Takes the stream (also on failure) and reads the central directory.
  int32_t Open(std::unique_ptr<core::ISimpleReadStream> stream);
  void Close();

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // The entry's name with "/" turned into "\"; "" outside the range.
  std::string GetEntryName(int32_t index) const;
  int32_t Find(const std::string& name, int32_t* index) const;
  // The uncompressed size, or -1 outside the range or when closed.
  int64_t GetEntrySize(int32_t index) const;
  // Unpacks the entry into output, which holds GetEntrySize(index) bytes.
  int32_t Extract(int32_t index, void* output);
  // Unpacks the entry block by block into sink, never more than its
  // declared size, whatever the size of the entry. The CRC-32 and the size
  // are checked after the last block: the sink has seen every byte before
  // the result says whether they were right (ZIP_E_CORRUPT when not).
  // ZIP_E_ABORTED when the sink refused a block.
  int32_t ExtractTo(int32_t index, const ZipSink& sink);

 private:
  struct Entry {
    uint32_t record;  // offset of the central record in directory_
    uint16_t nameLength;
    uint16_t flags;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t size;
    uint32_t localOffset;
  };

  bool ReadAt(uint32_t offset, void* buffer, uint32_t length);
  int32_t Unstore(uint32_t data, uint32_t size, const ZipSink& sink, uint32_t* crc);
  int32_t Inflate(uint32_t data, uint32_t packed, uint32_t size, const ZipSink& sink,
                  uint32_t* crc);
  int32_t Fail(int32_t result);

  std::unique_ptr<core::ISimpleReadStream> stream_;
  uint32_t streamSize_ = 0;
  std::vector<uint8_t> directory_;
  std::vector<Entry> entries_;
  std::map<std::string, int32_t> nameIndex_;
};

}  // namespace update
