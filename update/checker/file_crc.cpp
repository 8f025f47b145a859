#include "update/checker/file_crc.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/crc32.h"
#include "core/file.h"
#include "core/log/launcher_log.h"
#include "core/thread.h"

namespace update {

namespace {

// More readers than this gain nothing on the disks players have.
const DWORD kMaxCheckThreads = 4;
// A helper stops within one block once the check is stopped; this only
// guards against a read the system never completes.
const DWORD kHelperWaitMs = 60000;
// While the helpers finish, the check's stop is looked at this often.
const DWORD kStopPollMs = 100;

// Hands out the files one by one to the threads that check them. Shared by
// those threads, so that one that overruns its limit still has it.
class CFileCheckWork {
 public:
  explicit CFileCheckWork(const std::vector<std::wstring>& paths)
      : paths_(paths), results_(paths.size()) {}

  // Reads files until none is left, watch is set or the work is stopped;
  // a set watch stops the other readers too.
  void Drain(const std::atomic<bool>& watch) {
    for (;;) {
      if (watch.load()) stop_ = true;
      const size_t index = next_.fetch_add(1);
      if (index >= paths_.size() || stop_.load()) return;
      FileRead result;
      result.read = FileCrc(paths_[index], &result.crc, &result.size, &watch);
      if (!result.read) result.error = GetLastError();
      // A file whose read the stop cut short stays unread.
      if (!watch.load() && !stop_.load()) Store(index, result);
    }
  }
  void Stop() { stop_ = true; }
  const std::atomic<bool>& Stopped() const { return stop_; }

  // The results; a reader that comes later stores nothing more.
  std::vector<FileRead> Collect() {
    std::lock_guard<std::mutex> guard(lock_);
    closed_ = true;
    return std::move(results_);
  }

 private:
  void Store(size_t index, const FileRead& result) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!closed_) results_[index] = result;
  }

  const std::vector<std::wstring> paths_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<FileRead> results_;  // guarded by lock_
  bool closed_ = false;            // guarded by lock_
};

class CFileCheckHelper : public core::CThread {
 public:
  explicit CFileCheckHelper(std::shared_ptr<CFileCheckWork> work)
      : core::CThread("CFileCheckHelper"), work_(std::move(work)) {}
  ~CFileCheckHelper() override { StopForDestruction(); }
  void Run() override { work_->Drain(work_->Stopped()); }

 protected:
  void OnStopSignalled() override { work_->Stop(); }

 private:
  std::shared_ptr<CFileCheckWork> work_;
};

// Waits for each helper until kHelperWaitMs have passed in all, passing a
// stop of the check on. A helper still reading then is left to finish on
// its own (its object is never freed); it keeps the work alive.
void EndHelpers(std::vector<std::unique_ptr<CFileCheckHelper>>& helpers, CFileCheckWork& work,
                const std::atomic<bool>& stop, core::CLogImplW* log) {
  const uint64_t start = GetTickCount64();
  for (auto& helper : helpers) {
    for (;;) {
      if (stop.load()) work.Stop();
      const uint64_t waited = GetTickCount64() - start;
      if (waited >= kHelperWaitMs) break;
      const DWORD slice = static_cast<DWORD>(std::min<uint64_t>(kStopPollMs, kHelperWaitMs - waited));
      if (WaitForSingleObject(helper->Handle(), slice) != WAIT_TIMEOUT) break;
    }
    if (WaitForSingleObject(helper->Handle(), 0) != WAIT_TIMEOUT) continue;
    if (log)
      log->WriteLine(L"File check: a reader did not end within " + std::to_wstring(kHelperWaitMs) +
                     L" ms; its file counts as unread and it finishes on its own");
    helper->SignalStop();
    static_cast<void>(helper.release());
  }
}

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
                                const std::atomic<bool>& stop, core::CLogImplW* log) {
  auto work = std::make_shared<CFileCheckWork>(paths);
  std::vector<std::unique_ptr<CFileCheckHelper>> helpers;
  for (DWORD i = 1; i < CheckThreads(paths.size()); ++i) {
    auto helper = std::make_unique<CFileCheckHelper>(work);
    helper->SetLog(log);
    if (!helper->Start()) break;  // the threads that started do the work
    helpers.push_back(std::move(helper));
  }
  work->Drain(stop);
  EndHelpers(helpers, *work, stop, log);
  return work->Collect();
}

}  // namespace update
