/*
 * Implements CEntryWriter as a small state machine. The constructor picks writing, comparing,
 * skipping or failed, and Put feeds bytes to the chosen mode. Finish checks the outcome, and
 * Discard removes a file only when this writer created it.
 */
#include "update/unpacker/entry_writer.h"

#include <algorithm>
#include <cstring>

namespace update {

namespace {

// Bytes of the file on disk read at once when comparing.
const uint32_t kCompareBlock = 1u << 20;

}  // namespace

CEntryWriter::CEntryWriter(const std::wstring& path, int64_t length, bool skipUnwritable)
    : path_(path), skipUnwritable_(skipUnwritable) {
  file_ = core::OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  if (file_.IsOpen()) {
    created_ = true;
    mode_ = kWrite;
    return;
  }
  // Creation failed. The writer then either passes the file over quietly or, when its size matches
  // length (any size when length is -1), compares against it; otherwise mode_ stays kFailed.
  error_ = GetLastError();
  if (skipUnwritable_) {
    mode_ = kSkip;
    return;
  }
  file_ = core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  LARGE_INTEGER size = {};
  if (!file_.IsOpen() || !GetFileSizeEx(file_.Get(), &size)) return;
  diskSize_ = static_cast<uint64_t>(size.QuadPart);
  if (length >= 0 && static_cast<uint64_t>(length) != diskSize_) return;
  mode_ = kCompare;
}

bool CEntryWriter::Put(const uint8_t* bytes, uint32_t length) {
  if (length == 0) return mode_ != kFailed;
  switch (mode_) {
    case kWrite:
      received_ += length;
      if (core::WriteAll(file_.Get(), bytes, length)) return true;
      error_ = GetLastError();
      file_.Close();
      // With skipUnwritable a failed write passes the file over. created_ stays true, so Discard
      // still removes the partial file.
      mode_ = skipUnwritable_ ? kSkip : kFailed;
      return mode_ != kFailed;
    case kCompare:
      if (Compare(bytes, length)) return true;
      file_.Close();
      mode_ = kFailed;
      return false;
    case kSkip:
      return true;
    case kFailed:
      break;
  }
  return false;
}

bool CEntryWriter::Compare(const uint8_t* bytes, uint32_t length) {
  // More bytes than the disk file has left fail at once: with diskSize_ 10 and received_ 8, a
  // chunk of 3 fails.
  if (length > diskSize_ - received_) return false;
  // The read buffer is sized once from the first chunk, between 1 byte and kCompareBlock; longer
  // later chunks are read in several pieces.
  if (disk_.empty()) disk_.resize(std::min(kCompareBlock, std::max(length, 1u)));
  for (uint32_t at = 0; at < length;) {
    const uint32_t n = std::min(static_cast<uint32_t>(disk_.size()), length - at);
    DWORD got = 0;
    if (!ReadFile(file_.Get(), disk_.data(), n, &got, nullptr) || got != n ||
        memcmp(disk_.data(), bytes + at, n) != 0)
      return false;
    at += n;
  }
  received_ += length;
  return true;
}

bool CEntryWriter::Finish() {
  // A stream that ends before the disk file does not count as written.
  if (mode_ == kCompare && received_ != diskSize_) mode_ = kFailed;
  file_.Close();
  return mode_ != kFailed;
}

void CEntryWriter::Discard() {
  file_.Close();
  if (created_) DeleteFileW(path_.c_str());
}

}  // namespace update
