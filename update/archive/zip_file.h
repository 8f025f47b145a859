// Reader of the ZIP container held in an ISimpleReadStream. The archive is
// untrusted: every size, offset and count it declares is checked against the
// data before it is used.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "update/archive/simple_read_stream.h"

namespace update {

enum ZipResult : int32_t {
  ZIP_OK = 0,
  ZIP_NOT_FOUND = 1,
  ZIP_E_NOT_ARCHIVE = static_cast<int32_t>(0x800400C9),
  ZIP_E_CORRUPT = static_cast<int32_t>(0x800400CA),
  ZIP_E_METHOD = static_cast<int32_t>(0x800400CC),
  ZIP_E_NOT_OPEN = static_cast<int32_t>(0x800400CD),
  ZIP_E_INVALIDARG = static_cast<int32_t>(0x80070057),
  ZIP_E_POINTER = static_cast<int32_t>(0x80004003),
};

class CZipFile {
 public:
  CZipFile() = default;
  virtual ~CZipFile();
  CZipFile(const CZipFile&) = delete;
  CZipFile& operator=(const CZipFile&) = delete;

  // Takes the stream (also on failure) and reads the central directory.
  int32_t Open(std::unique_ptr<ISimpleReadStream> stream);
  void Close();

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // The entry's name with "/" turned into "\"; "" outside the range.
  std::string GetEntryName(int32_t index) const;
  int32_t Find(const std::string& name, int32_t* index) const;
  // The uncompressed size, or -1 outside the range or when closed.
  int64_t GetEntrySize(int32_t index) const;
  // Unpacks the entry into output, which holds GetEntrySize(index) bytes.
  int32_t Extract(int32_t index, void* output);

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
  int32_t Fail(int32_t result);

  std::unique_ptr<ISimpleReadStream> stream_;
  uint32_t streamSize_ = 0;
  std::vector<uint8_t> directory_;
  std::vector<Entry> entries_;
  std::map<std::string, int32_t> nameIndex_;
};

}  // namespace update
