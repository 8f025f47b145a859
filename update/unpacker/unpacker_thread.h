// The unpacker: keeps the blocks of every download as pending parts of its
// part file (running size and CRC-32), and on its own thread turns finished
// downloads into installed files: packages (RAR or ZIP) are unpacked into
// the installation folder, plain files written to their place. It reports
// to the launcher dialog with eWindowsMessage_UnpackProgress and
// eWindowsMessage_UnpackThreadResult (lParam 0 done, 1 failure, 2 a file
// could not be created or written).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "core/buffer.h"
#include "core/handle.h"
#include "core/thread.h"

namespace core {
class ISimpleReadStream;
}

namespace update {

class CEntryWriter;

// Takes an entry's bytes block by block as a reader unpacks them; false
// stops the reader (the CRarReader and CZipFile sinks have this type).
using ArchiveSink = std::function<bool(const uint8_t* bytes, uint32_t length)>;

struct UnpackTask {
  std::wstring path;    // the part file holding the download
  std::wstring target;  // plain files: the path relative to installDir
  bool isPackage = false;
};

struct PartRecord {
  uint32_t crc = 0;
  uint32_t size = 0;
  std::list<std::unique_ptr<core::CBuffer>> pending;
  uint32_t pendingBytes = 0;
  // When blocks were last appended to the part file, and when the file
  // was last made durable.
  uint64_t appendedTick = 0;
  uint64_t syncedTick = 0;
  bool consumed = false;
  bool complete = false;
};

class CUnpackerThread : public core::CThread {
 public:
  // Pending blocks of one part beyond this many bytes, or older than
  // kPendingMs, are appended to its part file at once: a download never
  // has to fit in memory, and a launcher that dies mid-download loses at
  // most that much of it. At most every kSyncMs the part file is also
  // flushed to the disk, so that a power loss costs no more.
  static const uint32_t kPendingLimit = 4u << 20;
  static const uint32_t kPendingMs = 2000;
  static const uint32_t kSyncMs = 5000;
  // Tasks up to this size are gathered in memory; larger ones are read from
  // their part file. Gathering copies the data once more for the stream, so
  // this bounds the memory of an unpack together with kPendingLimit.
  static const uint32_t kMemoryTaskLimit = 16u << 20;
  // Blocks that cannot reach their part file (a full disk) stay pending up
  // to this many bytes of a part, in case space comes back; past it the
  // part file is reported as a file that cannot be written, and further
  // blocks are refused, so a full disk never fills the memory instead.
  static const uint32_t kUnwrittenLimit = 16u << 20;
  // While it waits for work the thread looks at its stop flag this often.
  static const DWORD kIdlePollMs = 1000;

  CUnpackerThread();
  // Writes the pending blocks to their part files and stops a running
  // thread (see CThread::StopForDestruction).
  ~CUnpackerThread() override;

  // Before each Start.
  void Prepare(HWND window, const std::wstring& installDir, bool taskMode, bool wakeOnAdd);

  void AddPackageTask(const std::wstring& path);
  void AddFileTask(const std::wstring& path, const std::wstring& target);
  void RequestFinish();
  // Copies length bytes of block (none: only the record is made).
  bool AddFilePart(const std::wstring& path, const void* block, uint32_t length);
  // The same, taking the block over; false (the block dropped) when it is
  // refused.
  bool AddFilePart(const std::wstring& path, std::unique_ptr<core::CBuffer> block);
  bool GetPartInfo(const std::wstring& path, uint32_t* crc, uint32_t* size);
  void MarkComplete(const std::wstring& path);
  void ResetPart(const std::wstring& path);
  void FlushParts();
  void StopUnpack();

  // Read after a result message.
  std::wstring ErrorText();
  int32_t ErrorCode();
  std::string CurrentEntry();
  // Bytes of the tasks done since Prepare, modulo 2^32.
  uint32_t Total() const { return total_; }

  void Run() override;

 protected:
  void OnStopSignalled() override { StopUnpack(); }

 private:
  struct TaskData;
  // Waits for event_; false when the thread must end.
  bool WaitForWork();

  // The front task in *task; false when none waits.
  bool NextTask(UnpackTask* task);
  void AddTask(UnpackTask task);
  void AppendBlock(PartRecord& record, std::unique_ptr<core::CBuffer> block);
  static bool AppendPending(const std::wstring& path, PartRecord& record);
  void FlushLocked();

  bool ProcessTask(const UnpackTask& task);
  bool GatherData(const std::wstring& path, TaskData& data);
  bool UnpackRar(const UnpackTask& task, std::unique_ptr<core::ISimpleReadStream> stream,
                 uint32_t length);
  bool UnpackZip(const UnpackTask& task, std::unique_ptr<core::ISimpleReadStream> stream,
                 uint32_t length);
  void PostProgress(uint32_t length, int32_t done, int32_t count, DWORD* lastTick);
  bool IsStopped();

  // Entry names and files.
  bool EntryPath(const std::string& name, std::wstring& path, bool isFolder);
  void MakeFoldersOnce(const std::wstring& folder);
  // Entries are written as they are unpacked: SinkTo feeds the writer until
  // it fails or the work stops; EndEntry reports the outcome (a failed
  // writer, then the stop, then bad data with dataError).
  ArchiveSink SinkTo(CEntryWriter& writer);
  bool EndEntry(const std::string& name, CEntryWriter& writer, bool dataOk,
                const std::wstring& dataError);
  bool WriteMemory(const std::string& name, const uint8_t* data, uint32_t length);
  bool WriteFromStream(const std::string& name, core::ISimpleReadStream& stream, uint32_t length);
  // Stops the work and reports text and code with lParam to the window;
  // false. FailLocked does the same under lock_ and leaves the message to
  // the caller: it returns the window to post it to.
  bool Fail(const std::wstring& text, int32_t code, LPARAM lParam);
  HWND FailLocked(const std::wstring& text, int32_t code);
  // A file that cannot be created or written (lParam 2), named by entry.
  bool FailWrite(const std::string& entry, const std::wstring& text, int32_t code);
  // The same for a part file, under lock_.
  HWND FailPartWriteLocked(const std::wstring& path, DWORD error);

  // Folders made (or found) by the current task; unpacker thread only.
  std::set<std::wstring> madeFolders_;
  // Guards every field below it except total_, which the dialog reads.
  std::mutex lock_;
  HWND window_ = nullptr;
  core::CScopedHandle event_;
  std::wstring installDir_;
  bool stop_ = false;
  bool finishRequested_ = false;
  std::list<UnpackTask> tasks_;
  std::wstring errorText_;
  int32_t errorCode_ = 0;
  std::string currentEntry_;
  bool partsDirty_ = false;
  std::map<std::wstring, PartRecord> parts_;
  std::atomic<uint32_t> total_{0};
  bool taskMode_ = false;
  bool wakeOnAdd_ = true;
};

}  // namespace update
