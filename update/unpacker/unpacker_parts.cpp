// The part records: received blocks, their part files and resume.
#include <vector>

#include "core/crc32.h"
#include "core/file.h"
#include "core/messages.h"
#include "update/unpacker/unpacker_thread.h"

namespace update {

namespace {

const DWORD kReadChunk = 1u << 20;

// Size and CRC-32 of an existing part file, read in bounded chunks.
void ResumeFromFile(const std::wstring& path, PartRecord& record) {
  core::CFileT<wchar_t> file = core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // Without a file the record stays at size 0 and CRC 0. Otherwise the CRC of later blocks
  // continues from where the file ends.
  if (!file.IsOpen()) return;
  std::vector<uint8_t> chunk(kReadChunk);
  uint32_t crc = 0;
  uint32_t size = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), chunk.data(), kReadChunk, &got, nullptr) || got == 0) break;
    crc = Crc32Update(chunk.data(), got, crc);
    size += got;
  }
  record.crc = crc;
  record.size = size;
}

}  // namespace

// Appends the pending blocks in order at the end of the part file, creating the file if needed.
// Each block is dropped from the queue once it is wholly written.
bool CUnpackerThread::AppendPending(const std::wstring& path, PartRecord& record) {
  core::CFileT<wchar_t> file = core::OpenFile(path, GENERIC_WRITE, 0, OPEN_ALWAYS);
  if (!file.IsOpen()) return false;
  LARGE_INTEGER zero = {}, end = {};
  if (!SetFilePointerEx(file.Get(), zero, &end, FILE_END)) return false;
  while (!record.pending.empty()) {
    core::CBuffer& block = *record.pending.front();
    if (!core::WriteAll(file.Get(), block.Data(), block.Size())) {
      // A full disk takes part of a block: the block stays pending and is
      // written whole later, so its head must not stay in the file.
      const DWORD error = GetLastError();
      if (SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN)) SetEndOfFile(file.Get());
      // Restores the write error, which the truncation calls may overwrite, so callers can read it
      // with GetLastError.
      SetLastError(error);
      return false;
    }
    end.QuadPart += block.Size();
    record.pendingBytes -= block.Size();
    record.pending.pop_front();
  }
  // appendedTick restarts the timer that AddFilePart checks. The file is forced to disk at most
  // once per kSyncMs.
  const uint64_t now = ::GetTickCount64();
  record.appendedTick = now;
  if (now - record.syncedTick >= kSyncMs) {
    record.syncedTick = now;
    ::FlushFileBuffers(file.Get());
  }
  return true;
}

// The CRC and size count a block when it is queued, so size always equals the bytes in the file
// plus pendingBytes, which GatherData relies on. Null or empty blocks change nothing.
void CUnpackerThread::AppendBlock(PartRecord& record, std::unique_ptr<core::CBuffer> block) {
  if (!block || block->Size() == 0) return;
  const uint32_t length = block->Size();
  record.crc = Crc32Update(block->Data(), length, record.crc);
  record.pendingBytes += length;
  record.size += length;
  record.pending.push_back(std::move(block));
  partsDirty_ = true;
}

bool CUnpackerThread::AddFilePart(const std::wstring& path, const void* block, uint32_t length) {
  std::unique_ptr<core::CBuffer> copy;
  // The caller's bytes are copied because the block may wait in the queue after the call. A null
  // or zero-length block still creates and resumes the record.
  if (block && length) {
    copy = std::make_unique<core::CBuffer>(length);
    copy->Append(block, length);
  }
  return AddFilePart(path, std::move(copy));
}

bool CUnpackerThread::AddFilePart(const std::wstring& path, std::unique_ptr<core::CBuffer> block) {
  bool accepted = false;
  HWND failed = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!stop_) {
      auto found = parts_.find(path);
      if (found == parts_.end()) {
        PartRecord& record = parts_[path];
        // The first block for a path resumes from an existing part file of that path.
        ResumeFromFile(path, record);
        record.appendedTick = record.syncedTick = ::GetTickCount64();
        found = parts_.find(path);
      }
      PartRecord& record = found->second;
      // A part marked complete takes no more blocks, and the call answers false.
      if (!record.complete) {
        AppendBlock(record, std::move(block));
        const bool due = record.pendingBytes > kPendingLimit ||
                         ::GetTickCount64() - record.appendedTick >= kPendingMs;
        // Writing is due once pendingBytes exceeds kPendingLimit or kPendingMs have passed since
        // the last append; a consumed part is never written. A failed write is fatal only when the
        // unwritten backlog exceeds kUnwrittenLimit; a smaller backlog waits for the next attempt.
        if (due && record.pendingBytes && !record.consumed && !AppendPending(path, record) &&
            record.pendingBytes > kUnwrittenLimit)
          failed = FailPartWriteLocked(path, GetLastError());
        accepted = true;
      }
    }
  }
  // The message is posted outside the lock, with lParam 2 as for the other write failures.
  if (failed) PostMessageW(failed, core::eWindowsMessage_UnpackThreadResult, 0, 2);
  return accepted;
}

// size includes blocks still pending. When the path is unknown the outputs are left untouched.
bool CUnpackerThread::GetPartInfo(const std::wstring& path, uint32_t* crc, uint32_t* size) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = parts_.find(path);
  bool known = found != parts_.end();
  if (known) {
    if (crc) *crc = found->second.crc;
    if (size) *size = found->second.size;
  }
  return known;
}

void CUnpackerThread::MarkComplete(const std::wstring& path) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = parts_.find(path);
  if (found != parts_.end()) found->second.complete = true;
}

// Clears only the in-memory counters and queue; consumed, the timestamps and the part file on disk
// are left as they are.
void CUnpackerThread::ResetPart(const std::wstring& path) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = parts_.find(path);
  if (found != parts_.end()) {
    PartRecord& record = found->second;
    record.complete = false;
    record.pending.clear();
    record.pendingBytes = 0;
    record.crc = 0;
    record.size = 0;
  }
}

void CUnpackerThread::FlushLocked() {
  if (!partsDirty_) return;
  // The flag is cleared first and set again by any failed append, so the next flush retries
  // exactly when blocks remain.
  partsDirty_ = false;
  for (auto& part : parts_) {
    if (part.second.consumed || part.second.pending.empty()) continue;
    // Errors are not reported; the blocks wait for the next flush, which
    // may find room on the disk again.
    if (!AppendPending(part.first, part.second)) partsDirty_ = true;
  }
}

void CUnpackerThread::FlushParts() {
  std::lock_guard<std::mutex> guard(lock_);
  FlushLocked();
}

}  // namespace update
