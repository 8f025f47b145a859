#include "logic/network_session.h"

#include "core/assistant_protocol.h"
#include "core/config/executable_crc.h"
#include "core/file.h"
#include "core/text.h"
#include "logic/error_texts.h"
#include "logic/messages.h"
#include "net/request_httx.h"
#include "skin/localisation/string_numbers.h"
#include "skin/richtext/licence_text.h"
#include "update/cif_file.h"

namespace logic {
namespace {

const DWORD kTransportLimitMs = 5000;
const char kAgent[] = "Mozilla/5.0 (Trident/7.0; rv:11.0)";
const uint32_t kRequestLogBlock = 4096;
// The key of "CUD.dat"; the game client reads the file with the same key.
const char kCudKeyText[] = "7B31F09CE2A85D6B3FC07E91A4D26E58";

// The log's lines end in CR LF; the selector's texts use LF alone.
std::wstring LogText(const std::string& text) {
  std::wstring wide = core::Utf8ToWide(text);
  for (size_t at = wide.find(L'\n'); at != std::wstring::npos; at = wide.find(L'\n', at + 2))
    if (at == 0 || wide[at - 1] != L'\r') wide.insert(at, 1, L'\r');
  return wide;
}

}  // namespace

CNetworkSession::CNetworkSession(LaunchContext& context, IUpdateDownloadNotify& updates)
    : context_(context), updates_(updates) {}

CNetworkSession::~CNetworkSession() { Stop(); }

void CNetworkSession::CudLog(void* session, const std::string& text, bool endOfLine) {
  static_cast<CNetworkSession*>(session)->context_.Log(LogText(text), endOfLine);
}

bool CNetworkSession::InitClientUpdateData() {
  urlSelector_.SetKeyText(kCudKeyText);
  download::CudLogCallback callback;
  callback.object = this;
  callback.function = &CNetworkSession::CudLog;
  urlSelector_.SetLogCallback(callback);
  const core::CLauncherConfig& config = context_.config;
  update::DiscardStaleCud(context_.installFolder, config.configCrc);
  return urlSelector_.Init(
      config.Root() ? config.Root()->FirstChildElement("ClientUpdateData") : nullptr,
      &config.serverUrls, update::InFolder(context_.installFolder, L"CUD.dat"), config.debugMode);
}

bool CNetworkSession::Start(HWND window) {
  if (IsUp()) return true;
  transport_.reset(new NetEx::CNetTransport(::GetModuleHandleW(nullptr)));
  NetEx::NetOpenParams params;
  params.agent = kAgent;
  params.accessType = 0;
  if (!transport_->Start(kTransportLimitMs) || !transport_->Open(params)) {
    context_.Log(L"Net transport not started, error " + std::to_wstring(::GetLastError()));
    transport_.reset();  // ends a thread that did start
    return false;
  }
  context_.Log(L"Net transport successfully initialized");
  if (context_.config.logHttp) {
    // Plain request logs beside the launcher.
    auto settings = std::make_unique<NetEx::NetLogSettings>();
    settings->enabled = 1;
    settings->flushEachBlock = 0;
    settings->folder = core::WideToUtf8(core::ModuleFolder() + L"\\");
    settings->cipherBufferSize = kRequestLogBlock;
    settings->maxBlockSize = kRequestLogBlock;
    transport_->SetHttpLog(std::move(settings));
  }
  downloader_.reset(new download::CDownloader());
  downloader_->SetName("CLogic thread");
  downloader_->SetTransport(transport_.get());
  downloader_->SetNotify(this);
  downloader_->SetLog(context_.log);
  downloader_->SetWindow(window);
  downloader_->SetInsecureTls(context_.config.insecureTls);
  context_.Log(L"Downloader successfully initialized");
  downloader_->SetServerUrl(urlSelector_.SelectedUrl());
  return true;
}

void CNetworkSession::Stop() {
  if (!transport_) return;
  if (downloader_) {
    context_.Log(L"Downloader uninit .. ", false);
    const bool detached = downloader_->Detach(kTransportLimitMs);
    context_.Log(detached ? L"OK" : L"timed out");
    // The transport must not be called back into once it is gone.
    if (!detached) downloader_->SetTransport(nullptr);
  }
  context_.Log(L"Net transport shutdown .. ", false);
  transport_->PostQuit();
  const bool stopped = transport_->Stop(kTransportLimitMs);
  context_.Log(stopped ? L"OK" : L"timed out");
  // A transport thread that overran its limit still uses its objects and
  // may call its client: both are left to the end of the process rather
  // than freed under the thread.
  if (stopped) {
    downloader_.reset();
    transport_.reset();
  } else {
    static_cast<void>(downloader_.release());
    static_cast<void>(transport_.release());
  }
  licencePending_ = false;
  waitingManifest_.clear();
}

// A finished request from the transport: the downloader takes it back and
// evaluates it (without a downloader it went with the downloader).
void CNetworkSession::OnDownloadComplete(LPARAM request) {
  if (downloader_) downloader_->EvaluateRequest(request);
}

// Bytes of the downloader's last read cycle.
void CNetworkSession::OnDownloadProgress(WPARAM kind, LPARAM value) {
  if (downloader_) downloader_->EvaluateProgress(kind, value);
}

// The downloader runs one request at a time: a manifest asked for while the
// licence text is on its way follows its answer.
bool CNetworkSession::RequestManifest(const std::string& path) {
  if (!downloader_) return false;
  if (licencePending_) {
    context_.Log(L"The update manifest follows the licence text");
    waitingManifest_ = path;
    return true;
  }
  return downloader_->DownloadUpdateXml(path);
}

void CNetworkSession::EndLicenceRequest() {
  licencePending_ = false;
  std::string path;
  path.swap(waitingManifest_);
  if (!path.empty() && !RequestManifest(path))
    OnDownloadFailed(download::CDownloader::eJob_UpdateXml, ERROR_NOT_READY, 0, std::string());
}

void CNetworkSession::UseSelectedServer() {
  if (downloader_ && !SelectedUrl().empty()) downloader_->SetServerUrl(SelectedUrl());
}

bool CNetworkSession::RequestRange(const std::string& path, uint32_t from, uint32_t count) {
  return downloader_ && downloader_->DownloadUpdate(path, from, count);
}

void CNetworkSession::MoveToServer(const std::string& serverUrl) {
  if (downloader_) downloader_->SetServerUrl(serverUrl);
}

void CNetworkSession::SetVersionArg(const std::string& version) {
  if (downloader_) downloader_->SetVersionArg(version);
}

void CNetworkSession::SetDownloaderLanguage(const std::string& code) {
  context_.languageCode = code;
  if (downloader_) downloader_->SetLanguage(code);
}

void CNetworkSession::OnCudData(const core::CBuffer& response) {
  urlSelector_.AcceptCustomUrl();
  std::string body;
  response.ToString(body);
  if (changes_) changes_->OnClientUpdateData(body);
}

bool CNetworkSession::RequestClientUpdateData() {
  return downloader_ && downloader_->DownloadCUDFile(urlSelector_.UpdateUrl(), userAgentHeader_);
}

// Changed data is kept for the game client too.
bool CNetworkSession::TakeClientUpdateData(const std::string& body) {
  if (!urlSelector_.OnCudReceived(body.c_str())) return false;
  urlSelector_.Save(true);
  return true;
}

void CNetworkSession::OnKbProgress(uint32_t received, uint32_t size) {
  if (view_) view_->ShowKbProgress(received, size);
}

bool CNetworkSession::DownloadRuntimeUpdate(const std::string& url) {
  return downloader_ && downloader_->DownloadKB(url);
}

// The package goes beside the assistant's copy in the temporary folder,
// where the assistant installs it from.
void CNetworkSession::OnKbData(const core::CBuffer& response) {
  const std::wstring path = core::TemporaryFolder() + L"KB2999226.msu";
  core::CFileT<wchar_t> file = core::OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  if (!file.IsOpen()) {
    context_.Log(L"Failed to open '" + path + L"' for writing.");
  } else if (!core::WriteAll(file.Get(), response.Data(), response.Size())) {
    context_.Log(L"Failed to write '" + path + L"'.");
  } else {
    file.Close();
    context_.Log(L"File '" + path + L"' saved, " + std::to_wstring(response.Size()) + L" bytes.");
    context_.Log(L"Installing KB2999226...");
    if (assistant_) assistant_->RunAssistant(core::eLauncherCmd_InstallKB);
    return;
  }
  if (view_) view_->ShowMessageBoxById(skin::kStrKbInstallFailed, kBoxQuit, MB_OK, false);
}

// Asked for again in another language only while no other request runs.
void CNetworkSession::DownloadLicense() {
  if (downloader_ && downloader_->CurrentJob() != download::CDownloader::eJob_None &&
      !licencePending_) {
    context_.Log(L"The licence text is not asked for during the update");
    return;
  }
  if (!RequestLicence()) context_.Log(L"Unable to request the licence text");
}

bool CNetworkSession::RequestLicence() {
  if (!downloader_ || !downloader_->DownloadLicense(context_.config.urlLicense)) return false;
  licencePending_ = true;
  return true;
}

// An answer without a licence text fails the licence request as a refused
// download would.
void CNetworkSession::OnLicenseData(const core::CBuffer& response) {
  std::string answer;
  response.ToString(answer);
  std::wstring licence;
  if (!skin::PrepareLicenceText(answer, context_.log, &licence)) {
    OnDownloadFailed(download::CDownloader::eJob_License, ERROR_INVALID_DATA, 0, answer);
    return;
  }
  EndLicenceRequest();
  if (install_) install_->TakeLicence(licence);
}

// No request of this build is answered here.
void CNetworkSession::OnJob6Done() { context_.Log(L"OnJob6Done"); }

void CNetworkSession::OnUpdateXmlData(const core::CBuffer& response) {
  urlSelector_.AcceptCustomUrl();
  updates_.OnUpdateXmlData(response);
}

void CNetworkSession::OnUpdateBlock(core::CBuffer& block) {
  if (block.Size()) urlSelector_.AcceptCustomUrl();
  updates_.OnUpdateBlock(block);
}

void CNetworkSession::OnUpdatePart(const core::CBuffer& response, bool failed) {
  urlSelector_.AcceptCustomUrl();
  updates_.OnUpdatePart(response, failed);
}

void CNetworkSession::OnUpdateProgress(uint32_t bytes, int flag) {
  updates_.OnUpdateProgress(bytes, flag);
}

void CNetworkSession::OnDownloadFailed(int32_t job, uint32_t errorCode, int32_t status,
                                       const std::string& answer) {
  using download::CDownloader;
  context_.Log(L"OnDownloadFailed: job " + std::to_wstring(job) + L", error " +
               std::to_wstring(errorCode) + L", status " + std::to_wstring(status));
  const bool maintenance = status == 502 || status == 503;
  const std::wstring description = WinInetDescription(errorCode);
  const std::wstring text = ComposeDownloadFailure(job, errorCode, status, answer, description);
  switch (job) {
    case CDownloader::eJob_CudFile:
      context_.Log(L"net error CUD file");
      if (changes_) changes_->OnClientUpdateDataFailed(text);
      if (view_) ::SetTimer(view_->Window(), kTimerClientUpdateData, kRetryTimerMs, nullptr);
      break;
    case CDownloader::eJob_Kb:
      context_.Log(L"net error KB file");
      if (view_) view_->ShowMessageBoxText(text, kBoxQuit, MB_OK, false, kExtraNone);
      break;
    case CDownloader::eJob_License:
      EndLicenceRequest();
      updates_.OnUpdateFailed(job, errorCode, status, text, description);
      break;
    case CDownloader::eJob_UpdateXml:
    case CDownloader::eJob_Update:
      updates_.OnUpdateFailed(job, errorCode, status, text, description);
      break;
    case CDownloader::eJob_6:
      if (!maintenance) context_.Log(L"net error update Affiliate");
      break;
    default:
      break;
  }
}

}  // namespace logic
