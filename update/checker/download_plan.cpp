#include "update/checker/download_plan.h"

#include "core/text.h"

namespace update {

std::atomic<uint64_t> bytesToDownload{0};

namespace {
const uint32_t kMaxIncrementSize = 1000000000u;
const size_t kMaxQueueLength = 0x0FFFFFFF;
}  // namespace

std::set<std::wstring> PlanDownloads(const std::list<MissingFile>& missing,
                                     const std::map<std::wstring, PackInfo>& packs,
                                     std::list<IncrementInfo>* increments) {
  std::set<std::wstring> result;
  if (missing.empty()) return result;
  for (const MissingFile& file : missing) {
    result.insert(file.pack);
    for (IncrementInfo& increment : *increments)
      if (increment.files.find(file.path) == increment.files.end()) increment.usable = false;
  }
  const IncrementInfo* best = nullptr;
  for (const IncrementInfo& increment : *increments) {
    if (!increment.usable || increment.size >= kMaxIncrementSize) continue;
    if (!best || increment.size < best->size) best = &increment;
  }
  if (!best) return result;
  uint64_t sum = 0;
  for (const std::wstring& name : result) {
    const auto pack = packs.find(name);
    if (pack != packs.end()) sum += pack->second.size;
  }
  if (sum >= best->size) result = {best->pack};
  return result;
}

bool AppendDownloads(const std::set<std::wstring>& downloadPacks,
                     const std::map<std::wstring, PackInfo>& packs, DownloadQueue* queue,
                     uint64_t* bytes) {
  for (const std::wstring& name : downloadPacks) {
    if (name.empty()) continue;
    const auto pack = packs.find(name);
    if (pack == packs.end()) continue;
    if (queue->size() >= kMaxQueueLength) return false;  // list too long
    DownloadItem item;
    item.name = core::WideToUtf8(pack->second.file);
    item.crc = pack->second.crc;
    item.size = pack->second.size;
    item.remaining = item.size;
    *bytes += item.size;
    queue->push_back(item);
  }
  return true;
}

}  // namespace update
