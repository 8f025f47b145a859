// From the missing files to the packs to download and the download queue.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

#include "update/checker/download_item.h"
#include "update/manifest/manifest_types.h"

namespace update {

struct MissingFile {
  std::wstring path;  // lower-cased relative path
  std::wstring pack;
};

// The packs of the missing files; replaced by the smallest increment that
// holds every missing path when it is not larger than their sum. Increments
// lacking a missing path are marked not usable.
std::set<std::wstring> PlanDownloads(const std::list<MissingFile>& missing,
                                     const std::map<std::wstring, PackInfo>& packs,
                                     std::list<IncrementInfo>* increments);

// One item per known, non-empty pack name, in set order, appended to queue;
// their sizes are added to *bytes. False when the queue grows too long.
bool AppendDownloads(const std::set<std::wstring>& downloadPacks,
                     const std::map<std::wstring, PackInfo>& packs, DownloadQueue* queue,
                     uint64_t* bytes);

}  // namespace update
