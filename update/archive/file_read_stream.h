// A read stream over a file on disk, for archives too large to hold in
// memory. Same contract as CSimpleMemReadStream; the size is taken when the
// file is opened.
#pragma once

#include <cstdint>
#include <string>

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
  // GetLastError) when it cannot be opened or is 2 GiB or larger.
  bool Open(const std::wstring& path);

  bool Seek(int32_t offset, int origin) override;
  bool Read(void* buffer, int32_t length) override;
  int32_t Tell() override { return position_; }
  bool Close() override;

  int32_t Size() const { return size_; }

 private:
  core::CFileT<wchar_t> file_;
  int32_t position_ = 0;
  int32_t size_ = 0;
};

}  // namespace update
