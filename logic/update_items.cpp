// A finished download item: packs verified by size and CRC-32, the
// launcher by its executable checksum; and the progress display with the
// download speed.
#include <windows.h>

#include <cwchar>

#include "core/config/executable_crc.h"
#include "core/crc32.h"
#include "core/file.h"
#include "core/text.h"
#include "logic/messages.h"
#include "logic/update_run.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/text_format.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

// The text after the name's last "."; names of 3 characters or less have
// none that counts.
std::string Extension(const std::string& name) {
  if (name.size() <= 3) return std::string();
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

// ".pkg" and ".bin" items are packages: verified, then unpacked. The
// launcher is verified and written as "Launcher.tmp.exe". Anything else is
// only marked complete; its part file goes with "tmp".
void CUpdateRun::ItemDone() {
  if (queue_.empty()) return;
  update::DownloadItem item = queue_.front();
  queue_.pop_front();
  const std::wstring part = PartFileName(item);
  unpacker_.MarkComplete(part);
  const std::string extension = Extension(item.name);
  if (extension == "pkg" || extension == "bin") {
    if (!PackItemDone(item, part)) return;
  } else if (item.name == "Launcher.exe") {
    if (!LauncherItemDone(item, part)) return;
  }
  if (launcherReplaced_) queue_.clear();
  if (n_.launcher->Quitting()) return;
  if (!n_.client->Paused()) DownloadNext();
}

// False when the pack was damaged: it is queued again and the download
// waits for the retry of the CRC message.
bool CUpdateRun::PackItemDone(update::DownloadItem& item, const std::wstring& part) {
  uint32_t crc = 0;
  const uint32_t size = PartBytes(part, &crc);
  if (core::SizeAndCrcMatch(size, crc, item.size, item.crc)) {
    LogTask(item, part, false, false);
    unpacker_.AddPackageTask(part);
    return true;
  }
  LogTask(item, part, false, true);
  n_.view->ShowMessageBoxById(skin::kStrCrcCheckFailed, kBoxRetryFile, MB_RETRYCANCEL, false);
  bytesPresent_ -= item.size;
  bytesPresentAtStart_ -= item.size;
  item.downloaded = 0;
  item.remaining = item.size;
  item.blocks = 0;
  queue_.push_back(item);
  return false;
}

// The launcher's data is accepted when it is complete, has the size the
// manifest names and, unless the release changed meanwhile, its checksum.
bool CUpdateRun::LauncherItemDone(update::DownloadItem& item, const std::wstring& part) {
  LogTask(item, part, false, false);
  unpacker_.FlushParts();
  std::string data;
  const bool read = core::ReadWholeFile(part, data);
  bool accepted = read && data.size() == PartBytes(part, nullptr) &&
                  (item.size == 0 || data.size() == item.size);
  if (accepted && launcher_.hasCrc && !checker_.modificationChanged) {
    uint32_t crc = 0;
    accepted = (core::ExecutableCrc(&data, 0, &crc) == ERROR_SUCCESS && crc == launcher_.crc) ||
               (core::ExecutableCrc(&data, 1, &crc) == ERROR_SUCCESS && crc == launcher_.crc);
  }
  if (accepted) {
    unpacker_.AddFileTask(part, L"Launcher.tmp.exe");
    launcherReplaced_ = true;
    return true;
  }
  queue_.clear();
  DiscardPart(item, part);
  QueueLauncher();
  n_.view->ShowMessageBoxById(skin::kStrCrcCheckFailed, kBoxRetryFile, MB_RETRYCANCEL, false);
  return false;
}

void CUpdateRun::OnUpdateProgress(uint32_t bytes, int flag) {
  if (flag) {
    bytesPresent_ += bytes;
  } else {
    // A received block: what arrived so far becomes the committed part.
    bytesPresent_ = bytesPresentAtStart_ + bytes;
    bytesPresentAtStart_ = bytesPresent_;
  }
  UpdateProgress(0);
}

void CUpdateRun::UpdateProgress(uint32_t unpackedBytes) {
  const float doneKB = static_cast<float>(bytesPresent_) / 1024.0f;
  float totalKB = static_cast<float>(update::bytesToDownload.load()) / 1024.0f;
  if (totalKB == 0) totalKB = doneKB;
  if (unpackedBytes > 0) unpackedKB_ = unpackedBytes / 1024;
  const bool downloading = totalKB > doneKB || launcherUpdateAvailable_;
  float percent = 100.0f;
  if (downloading) {
    if (totalKB != 0) percent = doneKB * 100.0f / totalKB;
  } else {
    const uint64_t unpackKB = bytesToUnpack_ / 1024;
    if (unpackKB != 0) percent = static_cast<float>(unpackedKB_ * 100u / unpackKB);
  }
  std::wstring text;
  bool rateShown = false;
  const bool silent = n_.client->Silent();
  const bool paused = n_.client->Paused();
  if (downloading || silent) {
    n_.client->SetStatusText(skin::FormatString(
        paused ? skin::kStrTrayPercentPaused : skin::kStrTrayPercent,
        static_cast<double>(percent)));
    text = skin::FormatString(skin::kStrDownloadedOfTotalKb, static_cast<double>(doneKB),
                              static_cast<double>(totalKB));
    if (downloading && !paused) rateShown = AppendRate(&text);
  } else {
    // "%s" stands for the percent sign.
    text = skin::FormatString(skin::kStrUnpackingPercent, static_cast<int>(percent), L"%");
  }
  KeepRateCurrent(rateShown);
  int position = static_cast<int>(percent);
  position = position < 0 ? 0 : (position > 100 ? 100 : position);
  n_.view->ShowProgress(text, position);
}

// Once every byte is there (a launcher that is still being handed over
// counts as downloading), there is no speed to tell.
bool CUpdateRun::AppendRate(std::wstring* text) {
  rate_.AddSample(bytesPresent_, ::GetTickCount64());
  const uint64_t total = update::bytesToDownload.load();
  if (total <= bytesPresent_) return false;
  const std::wstring line = RateLine(rate_, total - bytesPresent_);
  if (line.empty()) return false;
  *text += L"\n" + line;
  return true;
}

// While no bytes arrive, nothing else refreshes the line.
void CUpdateRun::KeepRateCurrent(bool shown) {
  if (shown == rateShown_) return;
  rateShown_ = shown;
  const HWND window = n_.view->Window();
  if (!window) return;
  if (shown) ::SetTimer(window, kTimerRateRefresh, kRateRefreshMs, nullptr);
  else ::KillTimer(window, kTimerRateRefresh);
}

void CUpdateRun::OnRateTimer() {
  if (rateShown_) UpdateProgress(0);
}

// A speed that shows goes at once: the new estimate has no rate yet.
void CUpdateRun::RestartRate() {
  rate_.Reset();
  if (rateShown_) UpdateProgress(0);
}

}  // namespace logic
