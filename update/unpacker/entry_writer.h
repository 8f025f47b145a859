// Writes one unpacked entry or downloaded file to its place in the
// installation as its bytes arrive, so an entry is never held whole.
//
// A file that cannot be created may be held open by a running program; when
// it already holds exactly the entry's bytes it counts as written, so the
// arriving bytes are then compared with it block by block instead. In a
// background download task a file that cannot be created or written is
// passed over.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/file.h"

namespace update {

class CEntryWriter {
 public:
  // Creates (or replaces) the file at path; length is the number of bytes
  // that will arrive, -1 when not known in advance.
  CEntryWriter(const std::wstring& path, int64_t length, bool skipUnwritable);
  ~CEntryWriter() = default;
  CEntryWriter(const CEntryWriter&) = delete;
  CEntryWriter& operator=(const CEntryWriter&) = delete;

  // The next bytes. False once the entry can no longer count as written:
  // the caller stops feeding it.
  bool Put(const uint8_t* bytes, uint32_t length);
  // After the last bytes: true when the entry counts as written.
  bool Finish();
  // The bytes turned out wrong, or the work stops: a file this writer
  // created is removed rather than left looking complete.
  void Discard();

  bool Failed() const { return mode_ == kFailed; }
  // Whether the file could be created (the failure was then a write).
  bool Created() const { return created_; }
  // The system error of the failed creation or write.
  DWORD Error() const { return error_; }

 private:
  enum Mode { kWrite, kCompare, kSkip, kFailed };

  bool Compare(const uint8_t* bytes, uint32_t length);

  std::wstring path_;
  core::CFileT<wchar_t> file_;
  Mode mode_ = kFailed;
  bool created_ = false;
  bool skipUnwritable_ = false;
  DWORD error_ = 0;
  uint64_t received_ = 0;
  uint64_t diskSize_ = 0;
  std::vector<uint8_t> disk_;
};

}  // namespace update
