// The download queue of the update run: part files in "tmp", resume, the
// launcher's own item, the free space, and the ranged requests whose blocks
// go to the unpacker.
#include <cwchar>

#include "core/config/slots.h"
#include "core/crc32.h"
#include "core/text.h"
#include "logic/logic.h"
#include "logic/messages.h"

namespace logic {
namespace {

bool IsLauncherItem(const std::string& name) {
  return core::SameTextIgnoringCase(core::Utf8ToWide(name), L"Launcher.exe");
}

}  // namespace

// Part files carry the expected content in their names, so a part file left
// by an earlier run is only ever continued by a download of the same bytes.
std::wstring CLogic::PartFileName(const update::DownloadItem& item) const {
  wchar_t name[MAX_PATH];
  if (IsLauncherItem(item.name)) {
    std::swprintf(name, MAX_PATH, L"%ls\\tmp\\%ls.%ls.%d", installFolder_.c_str(),
                  core::Utf8ToWide(item.name).c_str(), core::Utf8ToWide(launcher_.version).c_str(),
                  static_cast<int>(item.size));
  } else {
    std::swprintf(name, MAX_PATH, L"%ls\\tmp\\%08X.%d", installFolder_.c_str(), item.crc,
                  static_cast<int>(item.size));
  }
  return name;
}

void CLogic::StartUnpacker() {
  HANDLE thread = unpacker_.Handle();
  DWORD code = 0;
  if (thread && ::GetExitCodeThread(thread, &code) && code == STILL_ACTIVE) return;
  LogLine(L"Init/start unpack thread");
  unpacker_.Stop(INFINITE);  // closes the handle of a thread that ended
  unpacker_.Prepare(Dialog(), installFolder_, runMode_.mode == core::rmDownload, !silent_);
  unpacker_.Start();
}

// "Add task for unpacker" lines; with the warning the part file is thrown
// away and the item starts again from byte 0.
void CLogic::LogTask(update::DownloadItem& item, const std::wstring& part, bool fromTmp,
                     bool warning) {
  LogLine(L"Add task for unpacker: " + core::Utf8ToWide(item.name));
  LogLine(std::wstring(L"  .. from ") + (fromTmp ? L"tmp" : L"received") + L" file: " + part);
  if (warning) DiscardPart(item, part);
}

void CLogic::DiscardPart(update::DownloadItem& item, const std::wstring& part) {
  LogLine(L"    .. warning: crc or size is not correct, file will be added to download queue");
  ::SetFileAttributesW(part.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(part.c_str());
  unpacker_.ResetPart(part);
  item.downloaded = 0;
}

// Bytes of a part file (its file plus the blocks still pending), 0 when
// the unpacker has no record of it.
uint32_t CLogic::PartBytes(const std::wstring& part, uint32_t* crc) {
  uint32_t size = 0, sum = 0;
  if (!unpacker_.GetPartInfo(part, &sum, &size)) return 0;
  if (crc) *crc = sum;
  return size;
}

void CLogic::PrepareQueue() {
  const bool fromZero = config_.installer.progressFromZero;
  bytesToUnpack_ = 0;
  bytesPresent_ = 0;
  bytesPresentAtStart_ = 0;
  update::DownloadQueue rebuilt;
  for (update::DownloadItem item : queue_) {
    bytesToUnpack_ += item.size;
    const std::wstring part = PartFileName(item);
    unpacker_.AddFilePart(part, nullptr, 0);
    uint32_t crc = 0;
    item.downloaded = PartBytes(part, &crc);
    const bool complete = item.downloaded == item.size;
    if (item.downloaded > item.size ||
        (complete && !core::SizeAndCrcMatch(item.downloaded, crc, item.size, item.crc)))
      LogTask(item, part, true, true);
    item.remaining = item.size - item.downloaded;
    item.blocks = 0;
    if (fromZero) update::bytesToDownload -= item.downloaded;
    else bytesPresent_ += item.downloaded;
    if (item.remaining == 0) {
      LogTask(item, part, true, false);
      unpacker_.AddPackageTask(part);
      somePartComplete_ = true;
    } else {
      rebuilt.push_back(item);
    }
  }
  queue_.swap(rebuilt);
  if (!fromZero) bytesPresentAtStart_ = bytesPresent_;
}

void CLogic::QueueLauncher() {
  update::bytesToDownload = 0;
  bytesPresent_ = bytesPresentAtStart_ = bytesToUnpack_ = unpackedKB_ = 0;
  update::DownloadItem item;
  item.name = "Launcher.exe";
  if (!launcher_.url.empty() && item.url.SetUrl(launcher_.url)) {
    // The distributor's values go along with the launcher's address.
    const struct {
      const char* name;
      core::Slot slot;
    } kArgs[] = {{"LANG", core::LANGUAGE_SLOT},
                 {"CAMPAIGNID", core::AFFILIATE_ID},
                 {"REFERRED_BY", core::REFERRER_ID},
                 {"PROMOCODE", core::PROMOCODE}};
    for (const auto& arg : kArgs) {
      const std::string value = core::SlotValue(arg.slot);
      if (!value.empty()) item.url.AddArg(arg.name, value);
    }
    item.url.BuildUrl();
  }
  item.size = launcher_.size;
  item.crc = 0;
  const std::wstring part = PartFileName(item);
  unpacker_.AddFilePart(part, nullptr, 0);
  item.downloaded = PartBytes(part, nullptr);
  if (item.downloaded > item.size) LogTask(item, part, true, true);
  item.remaining = item.size - item.downloaded;
  update::bytesToDownload += item.remaining;
  bytesToUnpack_ = item.remaining;
  if (item.remaining == 0) {
    LogTask(item, part, true, false);
    unpacker_.AddFileTask(part, L"Launcher.tmp.exe");
    launcherReplaced_ = true;
    somePartComplete_ = true;
  } else {
    queue_.push_back(item);
  }
}

// The space the user may fill on the installation's drive must hold what
// is still to download.
bool CLogic::CheckDiskSpace() {
  const std::wstring folder = installFolder_ + L"\\";
  ULARGE_INTEGER available, total, free;
  unsigned long long space = 0;
  if (::GetDiskFreeSpaceExW(folder.c_str(), &available, &total, &free)) {
    space = available.QuadPart;
  } else {
    const std::wstring root = installFolder_.substr(0, 3);
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    if (!::GetDiskFreeSpaceW(root.c_str(), &sectors, &bytes, &freeClusters, &clusters))
      return false;
    space = static_cast<unsigned long long>(sectors) * bytes * freeClusters;
  }
  return space >= update::bytesToDownload;
}

void CLogic::DownloadNext() {
  if (queue_.empty()) {
    unpacker_.RequestFinish();
    return;
  }
  update::DownloadItem& item = queue_.front();
  std::string path;
  if (item.url.IsEmpty()) {
    if (item.remaining == 0 && item.downloaded == item.size) {
      ItemDone();
      return;
    }
    path = updateBase_ + item.name;
  } else {
    if (item.remaining == 0) {
      ItemDone();
      return;
    }
    // An address on another server moves the downloader there.
    if (!item.url.Host().empty() && downloader_) downloader_->SetServerUrl(item.url.ServerUrl());
    path = item.url.PathAndQuery();
  }
  rangeBytes_ = 0;
  rangeRefused_ = false;
  if (!downloader_ || !downloader_->DownloadUpdate(path, item.downloaded, item.remaining))
    OnDownloadFailed(download::CDownloader::eJob_Update, ::GetLastError(), 0, std::string());
}

// The blocks of a range go to the part file as they arrive, so memory stays
// flat and a crash loses at most what the unpacker had not yet written.
void CLogic::OnUpdateBlock(const core::CBuffer& block) {
  if (block.Size() == 0 || queue_.empty()) return;
  urlSelector_.AcceptCustomUrl();
  attempts_ = 0;
  AddUpdateBytes(queue_.front(), block);
}

void CLogic::AddUpdateBytes(update::DownloadItem& item, const core::CBuffer& bytes) {
  const uint32_t length = bytes.Size();
  ++item.blocks;
  rangeBytes_ += length;
  OnUpdateProgress(length, 0);
  if (!unpacker_.AddFilePart(PartFileName(item), bytes.Data(), length)) rangeRefused_ = true;
}

void CLogic::OnUpdatePart(const core::CBuffer& response, bool failed) {
  urlSelector_.AcceptCustomUrl();
  if (!queue_.empty() && response.Size()) AddUpdateBytes(queue_.front(), response);
  const uint32_t length = rangeBytes_;
  const bool refused = rangeRefused_;
  rangeBytes_ = 0;
  rangeRefused_ = false;
  if (length == 0) {
    if (failed) {
      LogLine(L"fireFilePartReceived() : buf empty");
    } else {
      LogLine(L"fireFilePartReceived() : buf empty (zero size)");
      ReportUnexpectedAnswer();
    }
    return;
  }
  if (queue_.empty()) {
    LogLine(L"fireFilePartReceived() : queue empty");
    return;
  }
  attempts_ = 0;
  update::DownloadItem& item = queue_.front();
  LogLine(L"filePartReceived: file: " + core::Utf8ToWide(item.name) + L" (part size: " +
          std::to_wstring(length) + L")");
  const std::wstring part = PartFileName(item);
  if (refused) {
    LogLine(L"fireFilePartReceived() : addFilePart false");
  } else if (failed) {
    LogLine(L"fireFilePartReceived() : bError");
  } else if (PartBytes(part, nullptr) < item.size) {
    RetryFile();
  } else {
    ItemDone();
  }
}

}  // namespace logic
