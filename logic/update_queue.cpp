// The download queue of the update run: part files in "tmp", resume, the
// launcher's own item, the free space, and the ranged requests whose blocks
// go to the unpacker.
#include <cwchar>

#include "core/config/slots.h"
#include "core/crc32.h"
#include "core/file.h"
#include "core/text.h"
#include "download/downloader.h"
#include "logic/update_run.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {


bool IsLauncherItem(const std::string& name) {
  return core::SameTextIgnoringCase(core::Utf8ToWide(name), L"Launcher.exe");
}

}  // namespace

// Part files carry the expected content in their names, so a part file left
// by an earlier run is only ever continued by a download of the same bytes.
std::wstring CUpdateRun::PartFileName(const update::DownloadItem& item) const {
  wchar_t name[MAX_PATH];
  int length;
  if (IsLauncherItem(item.name)) {
    length = std::swprintf(name, MAX_PATH, L"%ls\\tmp\\%ls.%ls.%d", context_.installFolder.c_str(),
                           core::Utf8ToWide(item.name).c_str(),
                           core::Utf8ToWide(launcher_.version).c_str(), static_cast<int>(item.size));
  } else {
    length = std::swprintf(name, MAX_PATH, L"%ls\\tmp\\%08X.%d", context_.installFolder.c_str(),
                           item.crc, static_cast<int>(item.size));
  }
  // A name cut at MAX_PATH would be another file: no part file at all.
  if (length < 0 || length >= MAX_PATH) return std::wstring();
  return name;
}

void CUpdateRun::StartUnpacker() {
  HANDLE thread = unpacker_.Handle();
  DWORD code = 0;
  if (thread && ::GetExitCodeThread(thread, &code) && code == STILL_ACTIVE) return;
  Log(L"Init/start unpack thread");
  unpacker_.Prepare(n_.view->Window(), context_.installFolder, context_.Mode() == core::rmDownload,
                    !n_.client->Silent());
  unpacker_.Start();
}

// "Add task for unpacker" lines; with the warning the part file is thrown
// away and the item starts again from byte 0.
void CUpdateRun::LogTask(update::DownloadItem& item, const std::wstring& part, bool fromTmp,
                         bool warning) {
  Log(L"Add task for unpacker: " + core::Utf8ToWide(item.name));
  Log(std::wstring(L"  .. from ") + (fromTmp ? L"tmp" : L"received") + L" file: " + part);
  if (warning) DiscardPart(item, part);
}

void CUpdateRun::DiscardPart(update::DownloadItem& item, const std::wstring& part) {
  Log(L"    .. warning: crc or size is not correct, file will be added to download queue");
  core::ForceDelete(part);
  unpacker_.ResetPart(part);
  item.downloaded = 0;
}

// Bytes of a part file (its file plus the blocks still pending), 0 when
// the unpacker has no record of it.
uint32_t CUpdateRun::PartBytes(const std::wstring& part, uint32_t* crc) {
  uint32_t size = 0, sum = 0;
  if (!unpacker_.GetPartInfo(part, &sum, &size)) return 0;
  if (crc) *crc = sum;
  return size;
}

bool CUpdateRun::PrepareQueue() {
  const bool fromZero = context_.config.installer.progressFromZero;
  bytesToUnpack_ = 0;
  bytesPresent_ = 0;
  bytesPresentAtStart_ = 0;
  update::DownloadQueue rebuilt;
  for (update::DownloadItem item : queue_) {
    bytesToUnpack_ += item.size;
    const std::wstring part = PartFileName(item);
    if (part.empty()) {
      return PartFileMissing(item);
    }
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
  return true;
}

// The installation folder leaves no room for the part file's name: the run
// stops with the box instead of writing somewhere else.
bool CUpdateRun::PartFileMissing(const update::DownloadItem& item) {
  Log(L"The installation folder is too long for the part file of " + core::Utf8ToWide(item.name));
  queue_.clear();
  n_.view->ShowMessageBoxById(skin::kStrCantPrepareDestDir, kBoxQuit, MB_OK, false);
  return false;
}

bool CUpdateRun::QueueLauncher() {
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
  if (part.empty()) return PartFileMissing(item);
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
  return true;
}

// The space the user may fill on the installation's drive must hold what
// is still to download.
bool CUpdateRun::CheckDiskSpace() {
  const std::wstring& folder = context_.installFolder;
  ULARGE_INTEGER available, total, free;
  unsigned long long space = 0;
  if (::GetDiskFreeSpaceExW((folder + L"\\").c_str(), &available, &total, &free)) {
    space = available.QuadPart;
  } else {
    const std::wstring root = folder.substr(0, 3);
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    if (!::GetDiskFreeSpaceW(root.c_str(), &sectors, &bytes, &freeClusters, &clusters))
      return false;
    space = static_cast<unsigned long long>(sectors) * bytes * freeClusters;
  }
  return space >= update::bytesToDownload;
}

void CUpdateRun::DownloadNext() {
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
    if (!item.url.Host().empty()) n_.requests->MoveToServer(item.url.ServerUrl());
    path = item.url.PathAndQuery();
  }
  rangeBytes_ = 0;
  rangeRefused_ = false;
  if (!n_.requests->RequestRange(path, item.downloaded, item.remaining)) {
    const DWORD error = ::GetLastError();
    Log(L"The request for " + core::Utf8ToWide(item.name) + L" could not be sent, error " +
        std::to_wstring(error));
    FailRequest(download::CDownloader::eJob_Update, error, std::string());
  }
}

// The blocks of a range go to the part file as they arrive, so memory stays
// flat and a crash loses at most what the unpacker had not yet written.
// The block's bytes are taken over, not copied: every byte of a download
// passes this thread once, on its way to the part file.
void CUpdateRun::OnUpdateBlock(core::CBuffer& block) {
  if (block.Size() == 0 || queue_.empty()) return;
  attempts_ = 0;
  auto bytes = std::make_unique<core::CBuffer>();
  bytes->Take(block);
  AddUpdateBytes(queue_.front(), std::move(bytes));
}

void CUpdateRun::AddUpdateBytes(update::DownloadItem& item, std::unique_ptr<core::CBuffer> bytes) {
  const uint32_t length = bytes->Size();
  ++item.blocks;
  rangeBytes_ += length;
  OnUpdateProgress(length, 0);
  if (!unpacker_.AddFilePart(PartFileName(item), std::move(bytes))) rangeRefused_ = true;
}

void CUpdateRun::OnUpdatePart(const core::CBuffer& response, bool failed) {
  if (!queue_.empty() && response.Size()) {
    auto bytes = std::make_unique<core::CBuffer>(response.Size());
    bytes->Append(response.Data(), response.Size());
    AddUpdateBytes(queue_.front(), std::move(bytes));
  }
  const uint32_t length = rangeBytes_;
  const bool refused = rangeRefused_;
  rangeBytes_ = 0;
  rangeRefused_ = false;
  if (length == 0) {
    if (failed) {
      Log(L"fireFilePartReceived() : buf empty");
    } else {
      Log(L"fireFilePartReceived() : buf empty (zero size)");
      ReportUnexpectedAnswer();
    }
    return;
  }
  if (queue_.empty()) {
    Log(L"fireFilePartReceived() : queue empty");
    return;
  }
  attempts_ = 0;
  update::DownloadItem& item = queue_.front();
  Log(L"filePartReceived: file: " + core::Utf8ToWide(item.name) + L" (part size: " +
      std::to_wstring(length) + L")");
  const std::wstring part = PartFileName(item);
  if (refused) {
    Log(L"fireFilePartReceived() : addFilePart false");
  } else if (failed) {
    Log(L"fireFilePartReceived() : bError");
  } else if (PartBytes(part, nullptr) < item.size) {
    RetryFile();
  } else {
    ItemDone();
  }
}

}  // namespace logic
