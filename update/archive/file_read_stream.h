// A read stream over a file on disk, for archives too large to hold in
// memory (a pack of up to 4 GiB, in the 32-bit build too). Same contract as
// CSimpleMemReadStream; the size is taken when the file is opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/archive/simple_read_stream.h"
#include "core/file.h"

namespace update {

class CFileReadStream : public core::ISimpleReadStream {
 public:
  CFileReadStream() = default;
  ~CFileReadStream() override = default;
  CFileReadStream(const CFileReadStream&) = delete;
  CFileReadStream& operator=(const CFileReadStream&) = delete;

  // Opens the file for reading (others may read too). False (detail in
  // GetLastError) when it cannot be opened or its size cannot be read.
  bool Open(const std::wstring& path);

  bool Seek(int64_t offset, int origin) override;
  bool Read(void* buffer, int32_t length) override;
  int64_t Tell() override { return position_; }
  bool Close() override;

  int64_t Size() const { return size_; }

  // Reads shorter than this are served from a block of this size.
  static constexpr uint32_t kReadAhead = 256u << 10;

 private:
  bool MoveFileTo(int64_t position);
  bool ReadAt(int64_t position, uint8_t* out, DWORD count, DWORD* done);

  core::CFileT<wchar_t> file_;
  int64_t position_ = 0;
  int64_t size_ = 0;
  // Where the system's file pointer is, so that reading on in order (what
  // the readers mostly do) needs no seek; -1 when not known.
  int64_t filePosition_ = -1;
  // The block read ahead: aheadLength_ bytes of the file from aheadStart_.
  std::vector<uint8_t> ahead_;
  int64_t aheadStart_ = 0;
  DWORD aheadLength_ = 0;
};

}  // namespace update
