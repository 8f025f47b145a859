#include "update/checker/file_crc.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "core/crc32.h"
#include "core/file.h"
#include "core/thread.h"

namespace update {

namespace {

// More readers than this gain nothing on the disks players have.
const DWORD kMaxCheckThreads = 4;
// A helper stops within one block once the check is stopped; this only
// guards against a read the system never completes.
const DWORD kHelperWaitMs = 60000;

// Hands out the files one by one to the threads that check them.
class CFileCheckWork {
 public:
  CFileCheckWork(const std::vector<std::wstring>& paths, const std::atomic<bool>& stop)
      : paths_(paths), stop_(stop), results_(paths.size()) {}

  // Reads files until none is left or the check is stopped.
  void Drain() {
    for (;;) {
      const size_t index = next_.fetch_add(1);
      if (index >= paths_.size() || stop_.load()) return;
      FileRead result;
      result.read = FileCrc(paths_[index], &result.crc, &result.size, &stop_);
      if (!result.read) result.error = GetLastError();
      // A file whose read the stop cut short stays unread.
      if (!stop_.load()) results_[index] = result;
    }
  }

  // Taken after every thread that drained has ended.
  std::vector<FileRead>& Results() { return results_; }

 private:
  const std::vector<std::wstring>& paths_;
  const std::atomic<bool>& stop_;
  std::atomic<size_t> next_{0};
  std::vector<FileRead> results_;  // each written by the one thread that took its file
};

class CFileCheckHelper : public core::CThread {
 public:
  explicit CFileCheckHelper(CFileCheckWork& work) : core::CThread("CFileCheckHelper"), work_(work) {}
  void Run() override { work_.Drain(); }

 private:
  CFileCheckWork& work_;
};

DWORD CheckThreads(size_t files) {
  SYSTEM_INFO system = {};
  GetSystemInfo(&system);
  DWORD threads = std::min<DWORD>(std::max<DWORD>(system.dwNumberOfProcessors, 1), kMaxCheckThreads);
  return static_cast<DWORD>(std::min<size_t>(threads, std::max<size_t>(files, 1)));
}

}  // namespace

bool FileCrc(const std::wstring& path, uint32_t* crc, uint64_t* size,
             const std::atomic<bool>* stop) {
  core::CFileT<wchar_t> file =
      core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!file.IsOpen()) return false;
  std::vector<unsigned char> block(kCrcBlockSize);
  uint32_t value = 0;  // Crc32 of a block continues from 0
  uint64_t total = 0;
  for (;;) {
    if (stop && stop->load()) {
      SetLastError(ERROR_OPERATION_ABORTED);
      return false;
    }
    DWORD got = 0;
    if (!ReadFile(file.Get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr))
      return false;
    if (got == 0) break;
    value = Crc32Update(block.data(), got, value);
    total += got;
  }
  *crc = total == 0 ? Crc32(nullptr, 0) : value;
  *size = total;
  return true;
}

bool FileMatches(const std::wstring& path, uint32_t crc, uint32_t size,
                 const std::atomic<bool>* stop) {
  uint32_t fileCrc = 0;
  uint64_t fileSize = 0;
  return FileCrc(path, &fileCrc, &fileSize, stop) &&
         core::SizeAndCrcMatch(fileSize, fileCrc, size, crc);
}

std::vector<FileRead> ReadFiles(const std::vector<std::wstring>& paths,
                                const std::atomic<bool>& stop) {
  CFileCheckWork work(paths, stop);
  std::vector<std::unique_ptr<CFileCheckHelper>> helpers;
  for (DWORD i = 1; i < CheckThreads(paths.size()); ++i) {
    auto helper = std::make_unique<CFileCheckHelper>(work);
    if (!helper->Start()) break;  // the threads that started do the work
    helpers.push_back(std::move(helper));
  }
  work.Drain();
  for (auto& helper : helpers) helper->Stop(kHelperWaitMs);
  return std::move(work.Results());
}

}  // namespace update
