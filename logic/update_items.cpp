// A finished download item: packs verified by size and CRC-32, the
// launcher by its executable checksum; and the progress display.
#include <windows.h>

#include <commctrl.h>

#include <cwchar>

#include "core/config/executable_crc.h"
#include "core/crc32.h"
#include "core/file.h"
#include "core/text.h"
#include "logic/logic.h"
#include "skin/localisation/current_language.h"

namespace logic {
namespace {

const int kCrcMessage = 40;
const int kFileKind = 7;
const int kRetryButtons = 5;

// The text after the name's last "."; names of 3 characters or less have
// none that counts.
std::string Extension(const std::string& name) {
  if (name.size() <= 3) return std::string();
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::wstring Format(const std::wstring& format, double value) {
  wchar_t text[256] = L"";
  std::swprintf(text, 256, format.c_str(), value);
  return text;
}

}  // namespace

// ".pkg" and ".bin" items are packages: verified, then unpacked. The
// launcher is verified and written as "Launcher.tmp.exe". Anything else is
// only marked complete; its part file goes with "tmp".
void CLogic::ItemDone() {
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
  if (quitting_) return;
  if (!paused_) DownloadNext();
}

// False when the pack was damaged: it is queued again and the download
// waits for the retry of the CRC message.
bool CLogic::PackItemDone(update::DownloadItem& item, const std::wstring& part) {
  uint32_t crc = 0;
  const uint32_t size = PartBytes(part, &crc);
  if (core::SizeAndCrcMatch(size, crc, item.size, item.crc)) {
    LogTask(item, part, false, false);
    unpacker_.AddPackageTask(part);
    return true;
  }
  LogTask(item, part, false, true);
  ShowMessageBoxById(kCrcMessage, kFileKind, kRetryButtons, true);
  boxKind_ = kFileKind;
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
bool CLogic::LauncherItemDone(update::DownloadItem& item, const std::wstring& part) {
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
  ShowMessageBoxById(kCrcMessage, kFileKind, kRetryButtons, true);
  boxKind_ = kFileKind;
  return false;
}

void CLogic::OnUpdateProgress(uint32_t bytes, int flag) {
  if (flag) {
    bytesPresent_ += bytes;
  } else {
    // A received block: what arrived so far becomes the committed part.
    bytesPresent_ = bytesPresentAtStart_ + bytes;
    bytesPresentAtStart_ = bytesPresent_;
  }
  UpdateProgress(0);
}

void CLogic::UpdateProgress(uint32_t unpackedBytes) {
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
  const bool singlePage = config_.theme.singlePageMode;
  HWND dialog = Dialog();
  HWND info = dialog ? ::GetDlgItem(dialog, singlePage ? 12361 : 12405) : nullptr;
  std::wstring text;
  if (downloading || silent_) {
    statusText_ = Format(skin::GetString(paused_ ? 9 : 8), percent);
    SetTrayIconTooltip();
    wchar_t line[256] = L"";
    std::swprintf(line, 256, skin::GetString(4).c_str(), static_cast<double>(doneKB),
                  static_cast<double>(totalKB));
    text = line;
  } else {
    // "%s" stands for the percent sign.
    std::wstring format = skin::GetString(16);
    const size_t s = format.find(L"%s");
    if (s != std::wstring::npos) format.replace(s, 2, L"%%");
    wchar_t line[256] = L"";
    std::swprintf(line, 256, format.c_str(), static_cast<int>(percent));
    text = line;
  }
  if (info) ::SetWindowTextW(info, text.c_str());
  if (HWND bar = dialog ? ::GetDlgItem(dialog, singlePage ? 12360 : 12407) : nullptr) {
    int position = static_cast<int>(percent);
    position = position < 0 ? 0 : (position > 100 ? 100 : position);
    ::SendMessageW(bar, PBM_SETPOS, position, 0);
    ::InvalidateRect(bar, nullptr, TRUE);
  }
}

}  // namespace logic
