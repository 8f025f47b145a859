// The launcher's network: the transport thread and the downloader on it.
#include "logic/logic.h"

#include "core/config/executable_crc.h"
#include "core/text.h"
#include "net/request_httx.h"

namespace logic {
namespace {

const DWORD kTransportLimitMs = 5000;
const char kAgent[] = "Mozilla/5.0 (Trident/7.0; rv:11.0)";
const uint32_t kRequestLogBlock = 4096;

}  // namespace

// Starts the transport (5000 ms) and opens its session. True when it is up.
bool CLogic::StartNetwork() {
  transport_.reset(new NetEx::CNetTransport(::GetModuleHandleW(nullptr)));
  NetEx::NetOpenParams params;
  params.agent = kAgent;
  params.accessType = 0;
  if (!transport_->Start(kTransportLimitMs) || !transport_->Open(params)) {
    transport_.reset();  // ends a thread that did start
    return false;
  }
  LogLine(L"Net transport successfully initialized");
  if (config_.logHttp) {
    // Plain request logs beside the launcher.
    auto settings = std::make_unique<NetEx::NetLogSettings>();
    settings->enabled = 1;
    settings->flushEachBlock = 0;
    const std::wstring path = core::ModulePath();
    settings->folder = core::WideToUtf8(path.substr(0, path.rfind(L'\\') + 1));
    settings->cipherBufferSize = kRequestLogBlock;
    settings->maxBlockSize = kRequestLogBlock;
    transport_->SetHttpLog(std::move(settings));
  }
  downloader_.reset(new download::CDownloader());
  downloader_->SetName("CLogic thread");
  downloader_->SetTransport(transport_.get());
  downloader_->SetNotify(this);
  downloader_->SetLog(log_);
  downloader_->SetWindow(Dialog());
  downloader_->SetInsecureTls(config_.insecureTls);
  LogLine(L"Downloader successfully initialized");
  downloader_->SetServerUrl(urlSelector_.SelectedUrl());
  return true;
}

// Stops the transport within 5000 ms (killed when it takes longer).
void CLogic::StopNetwork() {
  if (!transport_) return;
  if (downloader_) {
    if (log_) log_->WriteLine(L"Downloader uninit .. ", false);
    const bool detached = downloader_->Detach(kTransportLimitMs);
    LogLine(detached ? L"OK" : L"timed out");
    // The transport must not be called back into once it is gone.
    if (!detached) downloader_->SetTransport(nullptr);
  }
  if (log_) log_->WriteLine(L"Net transport shutdown .. ", false);
  transport_->PostQuit();
  LogLine(transport_->Stop(kTransportLimitMs) ? L"OK" : L"timed out");
  transport_.reset();
  downloader_.reset();
}

// A finished request from the transport: the downloader takes it back and
// evaluates it (without a downloader it went with the downloader).
void CLogic::OnDownloadComplete(LPARAM request) {
  if (downloader_) downloader_->EvaluateRequest(request);
}

// Bytes of the downloader's last read cycle.
void CLogic::OnDownloadProgress(WPARAM kind, LPARAM value) {
  if (downloader_) downloader_->EvaluateProgress(kind, value);
}

}  // namespace logic
