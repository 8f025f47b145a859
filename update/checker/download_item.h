// One file the launcher must download, and the queue the launcher keeps of
// them. Packs are fetched relative to the update path, so their url stays
// unset; the launcher itself carries its own url.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <string>

#include "net/url_components.h"

namespace update {

struct DownloadItem {
  std::string name;  // the file's name on the update server, UTF-8
  CUrlComponents url;
  std::string reserved1;
  std::string reserved2;
  uint32_t crc = 0;   // of the whole file; 0 for the launcher
  uint32_t size = 0;  // expected size in bytes
  int32_t blocks = 0;
  uint32_t downloaded = 0;  // bytes already in the part file
  uint32_t remaining = 0;   // bytes still to fetch
};

using DownloadQueue = std::list<DownloadItem>;

// Bytes still to download in this run, over every queued item.
extern std::atomic<uint64_t> bytesToDownload;

}  // namespace update
