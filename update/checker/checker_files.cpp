// The checker's file check, launcher check and fast check.
#include <windows.h>

#include <vector>

#include "core/config/executable_crc.h"
#include "core/crc32.h"
#include "core/executable_version.h"
#include "core/file.h"
#include "core/text.h"
#include "update/checker/checker_thread.h"
#include "update/checker/file_crc.h"
#include "update/manifest/manifest_model.h"
#include "update/manifest/manifest_parse.h"

namespace update {

bool CCheckerThread::CheckLauncher() {
  LauncherInfo info;
  if (!ReadLauncherInfo(newDocument, &info)) return false;
  // A version text different from the manifest's means an update. Size and CRC are compared only
  // when the versions agree.
  if (core::WideToUtf8(core::FileVersionText(core::ModulePath())) != info.version) return true;
  core::CFileT<wchar_t> file = core::OpenFile(core::ModulePath(), GENERIC_READ, 0, OPEN_ALWAYS);
  if (!file.IsOpen()) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart != info.size) return true;
  file.Close();
  // Same version and size with no CRC in the manifest reports no update.
  if (!info.hasCrc) return false;
  uint32_t crc = 0;
  // A failed CRC computation counts as an update needed.
  if (core::ExecutableCrc(nullptr, 0, &crc) != ERROR_SUCCESS) return true;
  return crc != info.crc;
}

// Reads every installed file of the new table (several at a time) into
// filesRead_; in fast mode none.
void CCheckerThread::ReadInstalledFiles() {
  // Cleared first, so a fast run cannot reuse reads from an earlier check.
  filesRead_.clear();
  if (fastMode) return;
  std::vector<std::wstring> names, paths;
  for (const auto& entry : model.newFiles) {
    const FileInfo& file = entry.second;
    // Unselected external applications are skipped, the same test CheckFiles applies.
    if (file.type == ptExt && !selectedExtApps.count(file.exec)) continue;
    names.push_back(entry.first);
    paths.push_back(installDir + L"\\" + entry.first);
  }
  std::vector<FileRead> reads = ReadFiles(paths, stop_, Log());
  // Results are paired with names by position.
  for (size_t i = 0; i < names.size(); ++i) filesRead_[names[i]] = reads[i];
}

// The installed file as CheckFiles read it, or read now.
FileRead CCheckerThread::ReadInstalled(const std::wstring& name) {
  const auto known = filesRead_.find(name);
  // Only successful earlier reads are reused; a failed one is tried again.
  if (known != filesRead_.end() && known->second.read) return known->second;
  FileRead result;
  result.read = FileCrc(installDir + L"\\" + name, &result.crc, &result.size, &stop_);
  if (!result.read) result.error = GetLastError();
  return result;
}

void CCheckerThread::CheckFiles() {
  missing.clear();
  ReadInstalledFiles();
  for (const auto& entry : model.newFiles) {
    if (IsStopped()) break;
    const FileInfo& file = entry.second;
    if (file.type == ptExt && !selectedExtApps.count(file.exec)) continue;
    bool isMissing;
    // Fast mode trusts the previous manifest's table instead of the disk. A file is missing when
    // that table lacks it or its size and CRC differ.
    if (fastMode) {
      const auto old = previous.oldFiles.find(entry.first);
      isMissing = old == previous.oldFiles.end() ||
                  !core::SizeAndCrcMatch(old->second.size, old->second.crc, file.size, file.crc);
    } else {
      const FileRead& got = filesRead_[entry.first];
      // A file whose read failed counts as missing just like one whose size or CRC differ.
      isMissing = !got.read || !core::SizeAndCrcMatch(got.size, got.crc, file.size, file.crc);
    }
    if (isMissing) missing.push_back({LowerPath(entry.first), file.pack});
  }
  launcherUpdate = CheckLauncher();
  const bool matches = FastCheck();
  // A blocker text is set here only when the files match; on a mismatch FastCheck's own reason
  // stays.
  if (matches) {
    if (launcherUpdate)
      runBlocker = L"run blocker: [new launcher]";
    else if (fastMode)
      runBlocker = L"run blocker: [cmd - fast check]";
  }
  // Running is allowed only when the files matched and neither a launcher update nor fast mode
  // applies.
  canRun = matches && !launcherUpdate && !fastMode;
  downloadPacks = PlanDownloads(missing, model.packs, &model.increments);
  FillQueue();
}

void CCheckerThread::FillQueue() {
  if (!queue) return;
  // The shared queue is emptied under WithQueue, the new items are built outside it and then
  // spliced in, so the queue is held only briefly.
  WithQueue([this] {
    queue->clear();
    bytesToDownload = 0;
  });
  DownloadQueue items;
  uint64_t bytes = 0;
  AppendDownloads(downloadPacks, model.packs, &items, &bytes);
  WithQueue([&] {
    queue->splice(queue->end(), items);
    bytesToDownload += bytes;
  });
}

bool CCheckerThread::FastCheck() {
  // Without a previous table there is nothing to compare, so no match is reported.
  if (previous.oldFiles.empty()) return false;
  modificationChanged =
      RootAttribute(newDocument, "modification") != RootAttribute(oldDocument, "modification");
  if (modificationChanged) return false;
  if (!ClientVersionMatches(RootAttribute(newDocument, "clientVersion"),
                            RootAttribute(oldDocument, "clientVersion")))
    return false;
  int count = 0;
  for (const auto& entry : previous.oldFiles) {
    // Yields the processor every tenth file so the long scan leaves room for other threads.
    if (++count % 10 == 0) Sleep(0);
    // A stop ends the scan reporting a match.
    if (IsStopped()) return true;
    const std::wstring path = installDir + L"\\" + entry.first;
    const FileRead got = ReadInstalled(entry.first);
    // An unreadable file blocks the run, and its error code goes into the message.
    if (!got.read) {
      wchar_t text[64];
      wsprintfW(text, L"%d", static_cast<int>(got.error));
      runBlocker = std::wstring(L"run blocker: [can't open file (GetLastError() = ") + text +
                   L") ], file = " + path;
      return false;
    }
    if (!core::SizeAndCrcMatch(got.size, got.crc, entry.second.size, entry.second.crc)) {
      runBlocker = L"run blocker: [crc mismatch], file = " + path;
      return false;
    }
  }
  return true;
}

}  // namespace update
