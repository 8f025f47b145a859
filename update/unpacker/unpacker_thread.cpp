// The unpacker's tasks, its thread loop and the package readers.
#include "update/unpacker/unpacker_thread.h"

#include <cstring>
#include <vector>

#include "core/archive/rar_reader.h"
#include "core/file.h"
#include "core/messages.h"
#include "core/text.h"
#include "update/archive/file_read_stream.h"
#include "update/archive/zip_file.h"
#include "update/unpacker/entry_writer.h"

namespace update {

// Holds what GatherData hands to ProcessTask: the bytes in memory or a note that the part file
// holds them, their count, and a write error when neither could be made.
struct CUnpackerThread::TaskData {
  std::vector<uint8_t> memory;  // the whole data, or empty when inFile
  bool inFile = false;          // the part file alone holds all the data
  uint32_t size = 0;
  DWORD writeError = 0;         // the part file could not take its blocks
};

CUnpackerThread::CUnpackerThread() : core::CThread("CUnpackerThread") {
  // A manual-reset event, initially unset, which stays signalled until Run resets it on finding no
  // work.
  event_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

// The pending blocks reach their part files whether a thread runs or not.
CUnpackerThread::~CUnpackerThread() {
  StopUnpack();
  StopForDestruction();
}

// Resets the flags, total and settings for a new run; queued tasks and part records are kept.
void CUnpackerThread::Prepare(HWND window, const std::wstring& installDir, bool taskMode,
                              bool wakeOnAdd) {
  std::lock_guard<std::mutex> guard(lock_);
  stop_ = false;
  finishRequested_ = false;
  total_ = 0;
  taskMode_ = taskMode;
  installDir_ = installDir;
  window_ = window;
  wakeOnAdd_ = wakeOnAdd;
}

void CUnpackerThread::AddTask(UnpackTask task) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!stop_) {
    tasks_.push_back(std::move(task));
    // Without wakeOnAdd_ the event is not set here, so the thread is not woken for this task.
    if (wakeOnAdd_) SetEvent(event_.Get());
  }
}

void CUnpackerThread::AddPackageTask(const std::wstring& path) { AddTask({path, L"", true}); }

void CUnpackerThread::AddFileTask(const std::wstring& path, const std::wstring& target) {
  AddTask({path, target, false});
}

void CUnpackerThread::RequestFinish() {
  std::lock_guard<std::mutex> guard(lock_);
  finishRequested_ = true;
  // Without wakeOnAdd_ the queued tasks are dropped, so the thread only reports the end.
  if (!wakeOnAdd_) tasks_.clear();
  SetEvent(event_.Get());
}

void CUnpackerThread::StopUnpack() {
  std::lock_guard<std::mutex> guard(lock_);
  stop_ = true;
  // Pending blocks are written before the thread is woken to see stop_.
  FlushLocked();
  SetEvent(event_.Get());
}

std::wstring CUnpackerThread::ErrorText() {
  std::lock_guard<std::mutex> guard(lock_);
  std::wstring text = errorText_;
  return text;
}

int32_t CUnpackerThread::ErrorCode() {
  std::lock_guard<std::mutex> guard(lock_);
  int32_t code = errorCode_;
  return code;
}

std::string CUnpackerThread::CurrentEntry() {
  std::lock_guard<std::mutex> guard(lock_);
  std::string entry = currentEntry_;
  return entry;
}

bool CUnpackerThread::IsStopped() {
  if (StopSignalled()) return true;
  std::lock_guard<std::mutex> guard(lock_);
  bool stopped = stop_;
  return stopped;
}

// Waits in kIdlePollMs slices and checks for a stop after each timeout. It answers false on a
// failed wait or a stop, including a stop seen right after the event fires.
bool CUnpackerThread::WaitForWork() {
  DWORD woke;
  while ((woke = WaitForSingleObject(event_.Get(), kIdlePollMs)) == WAIT_TIMEOUT && !IsStopped()) {
  }
  return woke != WAIT_FAILED && !IsStopped();
}

// Stops the run, flushes pending blocks and records the error. The window is returned so the
// caller can post the result after releasing the lock.
HWND CUnpackerThread::FailLocked(const std::wstring& text, int32_t code) {
  stop_ = true;
  FlushLocked();
  SetEvent(event_.Get());
  errorText_ = text;
  errorCode_ = code;
  return window_;
}

// Always answers false, so a task step can return it directly. In the calls here, lParam 1 marks a
// package or data error and 2 a write error.
bool CUnpackerThread::Fail(const std::wstring& text, int32_t code, LPARAM lParam) {
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    window = FailLocked(text, code);
  }
  PostMessageW(window, core::eWindowsMessage_UnpackThreadResult, 0, lParam);
  return false;
}

bool CUnpackerThread::FailWrite(const std::string& entry, const std::wstring& text,
                                int32_t code) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    currentEntry_ = entry;
  }
  return Fail(text, code, 2);
}

HWND CUnpackerThread::FailPartWriteLocked(const std::wstring& path, DWORD error) {
  currentEntry_ = core::WideToUtf8(path);
  return FailLocked(L"unpacker: file can't be write : " + path, static_cast<int32_t>(error));
}

// A task stays at the front of the queue while it is processed and is popped only after success. A
// failing task therefore ends the thread with the task still queued.
void CUnpackerThread::Run() {
  for (;;) {
    if (!WaitForWork()) return;
    for (;;) {
      UnpackTask task;
      if (!NextTask(&task)) break;
      if (!ProcessTask(task)) return;
      {
        std::lock_guard<std::mutex> guard(lock_);
        // The emptiness check covers a RequestFinish that cleared the queue meanwhile.
        if (!tasks_.empty()) tasks_.pop_front();
      }
      Sleep(0);
    }
    std::lock_guard<std::mutex> guard(lock_);
    // After a stop the loop returns to WaitForWork, which then answers false.
    if (stop_) continue;
    if (finishRequested_) {
      errorText_.clear();
      errorCode_ = 0;
      // Reports success with lParam 0. The event is left set, so the next pass finds nothing and
      // resets it.
      PostMessageW(window_, core::eWindowsMessage_UnpackThreadResult, 0, 0);
      finishRequested_ = false;
    } else {
      ResetEvent(event_.Get());
    }
  }
}

bool CUnpackerThread::NextTask(UnpackTask* task) {
  std::lock_guard<std::mutex> guard(lock_);
  if (tasks_.empty()) return false;
  *task = tasks_.front();
  return true;
}

// Fails when the path has no record or was already consumed. Above kMemoryTaskLimit everything is
// flushed to the part file, whose length must then equal record.size. Below that limit, the file's
// share is read from the start and the pending blocks are copied after it.
bool CUnpackerThread::GatherData(const std::wstring& path, TaskData& data) {
  std::lock_guard<std::mutex> guard(lock_);
  bool ok = false;
  auto found = parts_.find(path);
  if (found != parts_.end() && !found->second.consumed) {
    PartRecord& record = found->second;
    data.size = record.size;
    if (record.size > kMemoryTaskLimit) {
      // Too large for memory: all of it goes to the part file.
      if (!AppendPending(path, record)) {
        // AppendPending may fail without an error code. ERROR_WRITE_FAULT then keeps writeError
        // non-zero, so ProcessTask reports a write failure rather than an open failure.
        data.writeError = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
      } else {
        LARGE_INTEGER length = {};
        core::CFileT<wchar_t> file =
            core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        ok = file.IsOpen() && GetFileSizeEx(file.Get(), &length) &&
             length.QuadPart == record.size;
        data.inFile = true;
      }
    } else {
      data.memory.resize(record.size);
      uint32_t gathered = 0;
      core::CFileT<wchar_t> file =
          core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
      if (file.IsOpen()) {
        // Example: size 300 with one 100-byte pending block reads 200 bytes from the file and
        // copies the block after them. A shorter file leaves gathered below 300, and the task
        // fails.
        uint32_t fileBytes = record.size - record.pendingBytes;
        while (gathered < fileBytes) {
          DWORD got = 0;
          if (!ReadFile(file.Get(), data.memory.data() + gathered, fileBytes - gathered, &got,
                        nullptr) ||
              got == 0) {
            break;
          }
          gathered += got;
        }
      }
      for (const auto& block : record.pending) {
        // A block that would run past the buffer ends the copy, which then fails the size check.
        if (block->Size() > record.size - gathered) break;
        memcpy(data.memory.data() + gathered, block->Data(), block->Size());
        gathered += block->Size();
      }
      ok = gathered == record.size;
    }
  }
  return ok;
}

bool CUnpackerThread::ProcessTask(const UnpackTask& task) {
  madeFolders_.clear();  // the player may have removed one since
  TaskData data;
  if (!GatherData(task.path, data)) {
    if (data.writeError) {
      return FailWrite(core::WideToUtf8(task.path), L"unpacker: file can't be write : " + task.path,
                       static_cast<int32_t>(data.writeError));
    }
    return Fail(L"pkg/bin file can not be open", 0, 1);
  }
  if (task.isPackage) {
    std::unique_ptr<core::ISimpleReadStream> stream;
    if (data.inFile) {
      auto file = std::make_unique<CFileReadStream>();
      if (!file->Open(task.path)) return Fail(L"pkg/bin file can not be open", 0, 1);
      stream = std::move(file);
    } else {
      stream = std::make_unique<core::CSimpleMemReadStream>(data.memory.data(), data.size);
    }
    char magic[4] = {};
    // Four bytes "Rar!" at the start select the RAR reader. Anything else, including data of 3
    // bytes or fewer, is read as zip.
    bool rar = data.size > 3 && stream->Read(magic, 4) && memcmp(magic, "Rar!", 4) == 0;
    // The probe moved the stream, so it is rewound before the reader opens it.
    stream->Seek(0, core::kSeekBegin);
    std::vector<uint8_t>().swap(data.memory);  // the stream holds its own copy
    bool unpacked = rar ? UnpackRar(task, std::move(stream), data.size)
                        : UnpackZip(task, std::move(stream), data.size);
    if (!unpacked) return false;
  } else {
    std::string name = core::WideToUtf8(task.target);
    bool written;
    if (data.inFile) {
      CFileReadStream file;
      if (!file.Open(task.path)) return Fail(L"pkg/bin file can not be open", 0, 1);
      written = WriteFromStream(name, file, data.size);
    } else {
      written = WriteMemory(name, data.memory.data(), data.size);
    }
    if (!written) return false;
  }
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = parts_.find(task.path);
    if (found != parts_.end()) {
      // Marking the part consumed and dropping its pending blocks keeps later flushes and
      // AddFilePart from appending to a part file already unpacked.
      found->second.consumed = true;
      found->second.pending.clear();
      found->second.pendingBytes = 0;
    }
    total_ += data.size;
    window = window_;
  }
  PostMessageW(window, core::eWindowsMessage_UnpackProgress, 0, static_cast<LPARAM>(total_));
  return true;
}

void CUnpackerThread::PostProgress(uint32_t length, int32_t done, int32_t count,
                                   DWORD* lastTick) {
  DWORD now = GetTickCount();
  // Posts only when more than 55 ms have passed since the last post. Example: total_ 1000, length
  // 400 and entry 1 of 4 give 1100.
  if (now - *lastTick <= 55) return;
  *lastTick = now;
  const double fraction = count > 0 ? static_cast<double>(done) / count : 0.0;
  // Bytes modulo 2^32, as the receiver reads them: a pack of up to 4 GiB
  // counts right in both builds.
  const uint32_t progress = total_ + static_cast<uint32_t>(length * fraction);
  PostMessageW(window_, core::eWindowsMessage_UnpackProgress, 0, static_cast<LPARAM>(progress));
}

// Walks the RAR entries; each pass checks for a stop, posts progress, moves to the next entry and
// names it. Folders are only passed to EntryPath, while files are streamed through a CEntryWriter,
// and EndEntry decides whether the run goes on.
bool CUnpackerThread::UnpackRar(const UnpackTask& task, std::unique_ptr<core::ISimpleReadStream> stream,
                                uint32_t length) {
  core::CRarReader reader;
  if (!reader.RarOpen(std::move(stream))) {
    return Fail(L"pkg(rar) file error or empty : " + task.path, 0, 1);
  }
  DWORD lastTick = GetTickCount();
  int32_t written = 0;
  for (;;) {
    if (IsStopped()) return false;
    PostProgress(length, written + 1, reader.entryCount, &lastTick);
    if (!reader.RarNextEntry()) return Fail(L"pkg(rar) unpack error : " + task.path, 0, 1);
    {
      std::lock_guard<std::mutex> guard(lock_);
      // CurrentEntry shows the ANSI name, while the written path comes from the wide name.
      currentEntry_ = core::WideToUtf8(core::AnsiToWide(reader.currentName));
    }
    // An empty name marks the end of the archive, which counts as success.
    if (reader.currentName.empty()) return true;
    std::string name = core::WideToUtf8(reader.currentWideName);
    std::wstring path;
    if (reader.currentName.back() == '\\') {
      if (!EntryPath(name, path, true)) return false;
      continue;
    }
    if (!EntryPath(name, path, false)) return false;
    // In task mode a file that cannot be created or written is passed over.
    CEntryWriter writer(path, reader.currentSize, taskMode_);
    bool extracted = reader.RarExtract(SinkTo(writer));
    if (!EndEntry(name, writer, extracted, L"pkg(rar) unpack error : " + task.path)) return false;
    ++written;
  }
}

bool CUnpackerThread::UnpackZip(const UnpackTask& task, std::unique_ptr<core::ISimpleReadStream> stream,
                                uint32_t length) {
  CZipFile zip;
  // An archive that fails to open or has no entries is an error.
  if (zip.Open(std::move(stream)) != ZIP_OK || zip.Count() == 0) {
    return Fail(L"pkg file error or empty : " + task.path, 0, 1);
  }
  DWORD lastTick = GetTickCount();
  for (int32_t index = 0; index < zip.Count(); ++index) {
    if (IsStopped()) return false;
    PostProgress(length, index + 1, zip.Count(), &lastTick);
    std::string name = zip.GetEntryName(index);
    {
      std::lock_guard<std::mutex> guard(lock_);
      currentEntry_ = name;
    }
    // Entries ending in either slash are folders: EntryPath is called with true, and nothing is
    // written.
    if (!name.empty() && (name.back() == '\\' || name.back() == '/')) {
      std::wstring folder;
      if (!EntryPath(name, folder, true)) return false;
      continue;
    }
    int64_t size = zip.GetEntrySize(index);
    // A negative size fails the package instead of reaching CEntryWriter, where -1 would mean an
    // unknown length.
    if (size < 0) return Fail(L"pkg unpack error : " + task.path, 0, 1);
    std::wstring path;
    if (!EntryPath(name, path, false)) return false;
    CEntryWriter writer(path, size, taskMode_);
    bool extracted = zip.ExtractTo(index, SinkTo(writer)) == ZIP_OK;
    if (!EndEntry(name, writer, extracted, L"pkg unpack error : " + task.path)) return false;
  }
  return true;
}

}  // namespace update
