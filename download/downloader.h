// The launcher's only network client. It turns the launcher's needs (the
// client update data, the Windows update package, the licence text, the
// update manifest and byte ranges of update files) into HTTP requests on one
// context for the server in use, runs one job at a time, follows redirects
// itself and hands every result to IDownloaderNotify on the user-interface
// thread: the transport callbacks only post eWindowsMessage_DownloadProgress
// and eWindowsMessage_DownloadComplete to the launcher window, whose handlers
// call EvaluateProgress and EvaluateRequest.
//
//   downloader.SetTransport(&transport);   // once the session is open
//   downloader.SetName("CLogic thread"); SetNotify(...); SetLog(...);
//   downloader.SetWindow(hwnd); downloader.SetServerUrl(selected);
//   downloader.DownloadUpdateXml("/update/update.rxml");
//   ... downloader.Detach(5000) before the transport stops.
//
// Server certificates are checked (chain and host name; revocation is not
// checked) unless SetInsecureTls(true) restores accepting any certificate.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <cstdint>
#include <string>

#include "core/log/launcher_log.h"
#include "core/posted_object.h"
#include "download/downloader_notify.h"
#include "net/net_client.h"
#include "net/request_httx.h"

namespace download {

class CDownloader : public NetEx::CNetClient {
 public:
  // The jobs; the number is the request id and what OnDownloadFailed reports.
  enum Job : int32_t {
    eJob_None = 0,
    eJob_CudFile = 1,
    eJob_Kb = 2,
    eJob_License = 3,
    eJob_UpdateXml = 4,
    eJob_Update = 5,
    eJob_6 = 6,
  };
  static constexpr uint32_t kTimeoutMs = 15000;
  static constexpr uint32_t kGrowStep = 4194304;
  // kbSize when the HEAD answer gave no size.
  static constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;
  // The largest answer of a document job (manifest, licence, client update
  // data, maintenance notice, runtime package): a larger one fails the job
  // with ERROR_FILE_TOO_LARGE. Update ranges are streamed and have no bound.
  static constexpr uint32_t kMaxDocumentBytes = 16u << 20;
  // wParam of eWindowsMessage_DownloadProgress that carries a block.
  static constexpr WPARAM kBlockProgress = 1;
  // A block smaller than this waits for more bytes up to kBlockMs.
  static constexpr uint32_t kSmallBlock = 256u << 10;
  static constexpr uint64_t kBlockMs = 250;
  // Blocks posted to the window and not yet taken: beyond this many bytes
  // the transport waits (at most kBlockWaitMs per block) before it reads
  // on, so that a busy window cannot make the download pile up in memory.
  static constexpr uint64_t kMaxBlocksInFlight = 32u << 20;
  static constexpr DWORD kBlockWaitMs = 1000;
  // Redirects followed in a row; the next one fails the job.
  static constexpr uint32_t kMaxRedirects = 2;

  CDownloader();
  // Detaches first (see CNetClient::DetachForDestruction).
  ~CDownloader() override;

  void SetName(const std::string& name) { name_ = name; }
  void SetNotify(IDownloaderNotify* notify) { notify_ = notify; }
  void SetLog(core::CLogImplW* log) { log_ = log; }
  void SetWindow(HWND window) { window_ = window; }
  void SetServerUrl(const std::string& url) { serverUrl_ = url; }
  void SetVersionArg(const std::string& value) { versionArg_ = value; }
  void SetLanguage(const std::string& code) { language_ = code; }
  // true: accept any server certificate (unknown CA, wrong host name,
  // expired), for distributors whose servers cannot present a valid one.
  void SetInsecureTls(bool insecure) { insecureTls_ = insecure; }

  const std::string& ServerUrl() const { return serverUrl_; }
  const std::string& ContextUrl() const { return contextUrl_; }
  int32_t CurrentJob() const { return job_; }
  uint32_t KbSize() const { return kbSize_; }
  uint32_t KbReceived() const { return kbReceived_; }
  // The request flags every job uses.
  uint32_t OpenFlags() const;
  uint32_t SecurityFlags() const;

  // The jobs (user-interface thread). True when the request was posted;
  // false without notify, with an empty URL, or without an open session.
  bool DownloadCUDFile(const std::string& url, const std::string& extraHeader);
  bool DownloadKB(const std::string& url);
  bool DownloadLicense(const std::string& path);
  bool DownloadUpdateXml(const std::string& path);
  // Asks the bytes begin to begin + length inclusive (the server cuts a
  // range that runs past the end of the file), or from begin to the end
  // for length 0.
  bool DownloadUpdate(const std::string& path, uint32_t begin, uint32_t length);

  // eWindowsMessage_DownloadComplete with its lParam: takes the finished
  // request back (freed here), or reports the transport error of OnError
  // when the message carries none.
  void EvaluateRequest(LPARAM message);
  // eWindowsMessage_DownloadProgress: with wParam 0, lParam is the bytes
  // of the last read cycle; with kBlockProgress, lParam carries a block of
  // an update range (taken and freed here).
  void EvaluateProgress(WPARAM kind, LPARAM value);

  // Transport thread: post to the launcher window.
  void OnRequestProgress(NetEx::IRequestHttx* request) override;
  void OnRequestComplete(std::unique_ptr<NetEx::IRequestHttx> request) override;
  void OnError(std::unique_ptr<NetEx::NetError> error) override;

 private:
  // Makes the context for the server root unless it exists; false when it
  // cannot be made.
  bool EnsureContext(const std::string& serverRoot);
  // A new request with the common settings for the current job; null when
  // it cannot be made.
  std::unique_ptr<NetEx::IRequestHttx> NewJobRequest(const std::string& pathAndQuery,
                                                     uint32_t verb, int32_t readBlock,
                                                     bool queryResponseHeaders);
  bool SendJob(std::unique_ptr<NetEx::IRequestHttx> request);
  bool FollowRedirect(NetEx::IRequestHttx* request);
  // Transport thread: until the window took enough of the blocks in flight,
  // at most kBlockWaitMs, or until the transport is asked to stop.
  void WaitForBlockRoom();
  void Succeeded(NetEx::IRequestHttx* request);
  void Failed(NetEx::IRequestHttx* request);
  void LogLine(const std::wstring& text);

  std::string name_;
  IDownloaderNotify* notify_ = nullptr;
  core::CLogImplW* log_ = nullptr;
  std::string versionArg_;
  std::string serverUrl_;
  std::string contextUrl_;
  std::string language_;
  int32_t contextId_ = 0;
  uint32_t timeout_ = kTimeoutMs;
  uint32_t growStep_ = kGrowStep;
  std::atomic<int32_t> job_{eJob_None};
  // A job the transport failed (OnError), waiting for the window message.
  std::atomic<int32_t> transportFailedJob_{eJob_None};
  uint64_t lastBlockTick_ = 0;  // transport thread
  std::atomic<uint64_t> blocksInFlight_{0};
  core::CScopedHandle blockTaken_;  // set when the window takes a block
  // How often WaitForBlockRoom gave up since the last log line.
  std::atomic<uint32_t> blockWaitsPassed_{0};
  uint32_t kbReceived_ = 0;
  uint32_t kbSize_ = 0;
  HWND window_ = nullptr;
  bool insecureTls_ = false;
  // Finished requests and received blocks on their way to the launcher
  // window; the ones whose message is never handled go with the downloader.
  core::CPostedObjects finished_;
};

// The size in the raw response headers of a HEAD answer: true and *size
// when they parse as an HTTP/1.x answer (at most 32 header lines) with a
// "Content-Length" header whose value is a whole decimal number of 32 bits.
// False, *size untouched, otherwise.
bool ContentLengthOf(const std::string& rawHeaders, uint32_t* size);

}  // namespace download
