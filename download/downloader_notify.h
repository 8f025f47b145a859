// What the downloader reports to the launcher logic. Every call arrives on
// the user-interface thread; the response buffers stay owned by the
// finished request, so a callee copies what it keeps.
#pragma once

#include <cstdint>
#include <string>

#include "core/buffer.h"

namespace download {

class IDownloaderNotify {
 public:
  virtual ~IDownloaderNotify() = default;
  // Job 1: the client update data.
  virtual void OnCudData(const core::CBuffer& response) = 0;
  // Job 2: the Windows update package, its progress and its bytes.
  virtual void OnKbProgress(uint32_t received, uint32_t size) = 0;
  virtual void OnKbData(const core::CBuffer& response) = 0;
  // Job 3: the licence text.
  virtual void OnLicenseData(const core::CBuffer& response) = 0;
  // Job 4: the update manifest.
  virtual void OnUpdateXmlData(const core::CBuffer& response) = 0;
  // Job 5: the next bytes of the current range, as they arrive. The
  // receiver may take the bytes over (CBuffer::Take) instead of copying
  // them; the block is dropped after the call.
  virtual void OnUpdateBlock(core::CBuffer& block) = 0;
  // Job 5: the end of one range of an update file, with its last bytes
  // (possibly none); failed: the request failed after the bytes arrived.
  virtual void OnUpdatePart(const core::CBuffer& response, bool failed) = 0;
  // Never called by the downloader: the launcher's own completion of one
  // download item.
  virtual void ItemDone() = 0;
  // Job 5: bytes read in the last cycle (flag 1), or a committed block
  // (flag 0).
  virtual void OnUpdateProgress(uint32_t bytes, int flag) = 0;
  virtual void OnJob6Done() = 0;
  // Every failure of a started job: the job, the system error code, the
  // HTTP status and, for 502 and 503, the answer's body.
  virtual void OnDownloadFailed(int32_t job, uint32_t errorCode, int32_t status,
                                const std::string& answer) = 0;
};

}  // namespace download
