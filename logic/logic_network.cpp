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
    NetEx::NetLogSettings* settings = new NetEx::NetLogSettings();
    settings->enabled = 1;
    settings->flushEachBlock = 0;
    const std::wstring path = core::ModulePath();
    settings->folder = core::WideToUtf8(path.substr(0, path.rfind(L'\\') + 1));
    settings->cipherBufferSize = kRequestLogBlock;
    settings->maxBlockSize = kRequestLogBlock;
    transport_->SetHttpLog(settings);
  }
  // The downloader joins the transport here once it exists.
  return true;
}

// Stops the transport within 5000 ms (killed when it takes longer).
void CLogic::StopNetwork() {
  if (!transport_) return;
  if (log_) log_->WriteLine(L"Net transport shutdown .. ", false);
  transport_->PostQuit();
  LogLine(transport_->Stop(kTransportLimitMs) ? L"OK" : L"timed out");
  transport_.reset();
}

// A finished request from the transport, owned by this side. Nothing sends
// requests until the downloader exists: it is freed.
void CLogic::OnDownloadComplete(LPARAM request) {
  LogLine(L"OnUserMessage: eWindowsMessage_DownloadComplete");
  delete reinterpret_cast<NetEx::IRequestHttx*>(request);
}

}  // namespace logic
