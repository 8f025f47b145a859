/*
 * Runs one download job at a time over the NetEx transport and reports each result to notify_ on
 * the window's thread. Each Download method records job_, points the transport context at the
 * URL's server through EnsureContext, and sends a request tagged with the job id. Transport
 * callbacks arrive on another thread. OnRequestProgress, OnRequestComplete and OnError hand data
 * and requests to window_ through finished_ or plain posted messages. EvaluateProgress and
 * EvaluateRequest take them back on the window thread, follow redirects and dispatch to Succeeded
 * or Failed. Streamed update bodies travel as blocks, and their byte count in blocksInFlight_
 * throttles the transport thread.
 */
#include "download/downloader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/log/request_log.h"
#include "core/messages.h"
#include "core/text.h"
#include "net/context_httx.h"
#include "net/httx_transport.h"
#include "net/url_components.h"

namespace download {
namespace {

// INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT |
// INTERNET_FLAG_NO_COOKIES: every answer comes from the server, and
// redirects come back to the downloader.
const uint32_t kOpenFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES;
const uint32_t kInsecureOpenFlags =
    kOpenFlags | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID | INTERNET_FLAG_IGNORE_CERT_CN_INVALID;
// Certificate authorities rarely publish revocation lists a client can
// reach; the chain and the host name are still checked.
const uint32_t kSecurityFlags = SECURITY_FLAG_IGNORE_REVOCATION;
const uint32_t kInsecureSecurityFlags =
    SECURITY_FLAG_IGNORE_REVOCATION | SECURITY_FLAG_IGNORE_UNKNOWN_CA;

const int32_t kKbReadBlock = 102400;
const int32_t kAdaptiveReadBlock = -1;
const size_t kMaxHeaders = 32;

// Job ids form one contiguous range from eJob_CudFile to eJob_6, and EvaluateRequest ignores
// requests with ids outside it.
bool IsJob(int32_t id) { return id >= CDownloader::eJob_CudFile && id <= CDownloader::eJob_6; }

bool IsSuccess(uint32_t status) { return status >= 200 && status <= 299; }

// This only puts a log line ahead of the failure report; the failure is reported either way.
bool IsCertificateError(uint32_t error) {
  switch (error) {
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
    case ERROR_INTERNET_SEC_INVALID_CERT:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
      return true;
    default:
      return false;
  }
}

// path with one more query argument (without value when value is empty).
std::string WithArg(const std::string& path, const std::string& name, const std::string& value) {
  CUrlComponents url;
  // A path that does not parse comes back unchanged, without the argument.
  if (!url.SetUrl(path)) return path;
  url.AddArg(name, value);
  url.BuildQuery();
  return url.PathAndQuery();
}

// A header value that is a whole decimal number of 32 bits, blanks around
// it allowed.
bool ParseLength(const std::string& value, uint32_t* length) {
  const size_t first = value.find_first_not_of(" \t");
  const size_t last = value.find_last_not_of(" \t");
  // An empty or all-blank value holds no number.
  if (first == std::string::npos) return false;
  uint64_t number = 0;
  // Only digits are taken, with no sign. The check after each digit keeps number at most
  // UINT32_MAX before it is multiplied again, so the uint64 never overflows: "  4294967295 "
  // parses, while "4294967296" fails.
  for (size_t i = first; i <= last; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(value[i]))) return false;
    number = number * 10 + static_cast<uint64_t>(value[i] - '0');
    if (number > UINT32_MAX) return false;
  }
  *length = static_cast<uint32_t>(number);
  return true;
}

}  // namespace

bool ContentLengthOf(const std::string& rawHeaders, uint32_t* size) {
  // "HTTP/1.x NNN reason" and then header lines up to an empty line.
  size_t end = rawHeaders.find("\r\n");
  if (end == std::string::npos) return false;
  const std::string status = rawHeaders.substr(0, end);
  auto digit = [&status](size_t i) { return std::isdigit(static_cast<unsigned char>(status[i])); };
  // The line needs "HTTP/1.", a version digit, a space, three status digits and a space, so at
  // least 14 characters. "HTTP/1.1 200 OK" passes, and "HTTP/1.1 200", at 12 characters, does not.
  if (status.size() < 14 || status.compare(0, 7, "HTTP/1.") != 0 || !digit(7) || status[8] != ' ' ||
      !digit(9) || !digit(10) || !digit(11) || status[12] != ' ')
    return false;
  bool found = false;
  uint32_t length = 0;
  size_t count = 0;
  for (size_t at = end + 2; at < rawHeaders.size();) {
    end = rawHeaders.find("\r\n", at);
    if (end == std::string::npos) end = rawHeaders.size();
    const std::string line = rawHeaders.substr(at, end - at);
    at = end + 2;
    // An empty line ends the header block; a line that starts with a NUL ends it too, so trailing
    // zero bytes are not read as a header.
    if (line.empty() || line[0] == '\0') break;
    // More than kMaxHeaders header lines rejects the whole block rather than reading on.
    if (++count > kMaxHeaders) return false;
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    // The case-blind prefix compare over colon characters, together with colon == 14, matches
    // exactly the name Content-Length. "Content-Length-X:" has its colon at 16 and is skipped.
    if (_strnicmp(line.c_str(), "Content-Length", colon) == 0 && colon == 14) {
      // Every Content-Length line must parse or the whole block fails; when there are several, the
      // last one sets the size.
      found = ParseLength(line.substr(colon + 1), &length);
      if (!found) return false;
    }
  }
  if (found) *size = length;
  return found;
}

// This is an auto-reset event, so each SetEvent in EvaluateProgress releases one wait in
// WaitForBlockRoom.
CDownloader::CDownloader() : blockTaken_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CDownloader::~CDownloader() { DetachForDestruction(); }

uint32_t CDownloader::OpenFlags() const { return insecureTls_ ? kInsecureOpenFlags : kOpenFlags; }

uint32_t CDownloader::SecurityFlags() const {
  return insecureTls_ ? kInsecureSecurityFlags : kSecurityFlags;
}

void CDownloader::LogLine(const std::wstring& text) {
  if (log_) log_->WriteLine(text);
}

bool CDownloader::EnsureContext(const std::string& serverRoot) {
  if (serverRoot.empty()) return false;
  // The same server root reuses the existing context; switching servers first destroys the old
  // context when the transport is open.
  if (serverRoot == contextUrl_) return true;
  NetEx::CHttxTransport* transport = Transport();
  const bool open = transport && transport->IsOpen();
  if (!contextUrl_.empty() && open) DestroyContext(contextId_);
  contextUrl_ = serverRoot;
  std::unique_ptr<NetEx::IContextHttx> context;
  if (!transport || !transport->NewContext(this, &context) || !context) {
    contextUrl_.clear();
    return false;
  }
  // Init runs before the scheme and open checks; when a check fails, the unique_ptr destroys the
  // new context on return.
  context->Init(contextId_, name_.c_str(), contextUrl_.c_str(), timeout_, growStep_);
  CUrlComponents url;
  url.SetUrl(contextUrl_);
  const int32_t scheme = url.SchemeNumber();
  // Only HTTP and HTTPS roots, with an open transport and a non-zero growStep_, get a context. On
  // failure contextUrl_ is cleared so that the next call tries again instead of reusing it.
  if (!open || (scheme != INTERNET_SCHEME_HTTP && scheme != INTERNET_SCHEME_HTTPS) || !growStep_) {
    contextUrl_.clear();
    return false;
  }
  if (!CreateContext(std::move(context))) {
    contextUrl_.clear();
    return false;
  }
  return true;
}

std::unique_ptr<NetEx::IRequestHttx> CDownloader::NewJobRequest(const std::string& pathAndQuery,
                                                                 uint32_t verb, int32_t readBlock,
                                                                 bool queryResponseHeaders) {
  std::unique_ptr<NetEx::IRequestHttx> request;
  if (!NewRequest(&request) || !request) return nullptr;
  request->Setup(contextId_, job_, pathAndQuery.c_str(), true, verb, 0, OpenFlags(),
                 SecurityFlags(), readBlock, false, queryResponseHeaders, nullptr, nullptr);
  // Update bodies are streamed out in blocks with no size cap; every other job is buffered whole,
  // up to kMaxDocumentBytes.
  if (job_ == eJob_Update)
    request->SetStreamed(true);
  else
    request->SetMaxResponse(kMaxDocumentBytes);
  request->AddHeader("Accept: application/xml\r\n");
  return request;
}

bool CDownloader::SendJob(std::unique_ptr<NetEx::IRequestHttx> request) {
  return request && Send(std::move(request));
}

bool CDownloader::DownloadCUDFile(const std::string& url, const std::string& extraHeader) {
  LogLine(L"CDownloader::DownloadCUDFile");
  if (!notify_ || url.empty()) return false;
  job_ = eJob_CudFile;
  CUrlComponents parts;
  if (!parts.SetUrl(url)) return false;
  serverUrl_ = parts.ServerUrl();
  if (!EnsureContext(serverUrl_)) return false;
  std::unique_ptr<NetEx::IRequestHttx> request =
      NewJobRequest(parts.PathAndQuery(), NetEx::eHttxVerb_Get, 0, false);
  if (!request) return false;
  request->AddHeader(extraHeader.c_str());
  return SendJob(std::move(request));
}

bool CDownloader::DownloadKB(const std::string& url) {
  // This logs only on the first call; the second call, after the size probe, finds kbSize_ already
  // set.
  if (kbSize_ == 0) LogLine(L"CDownloader::DownloadKB: " + core::Utf8ToWide(url));
  if (!notify_ || url.empty()) return false;
  job_ = eJob_Kb;
  CUrlComponents parts;
  if (!parts.SetUrl(url)) return false;
  serverUrl_ = parts.ServerUrl();
  // Also after the size probe: a redirected HEAD may have left the context
  // on another server.
  if (!EnsureContext(serverUrl_)) return false;
  // kbSize_ == 0 means the size is not known yet. A HEAD with response headers probes it, and
  // Succeeded or Failed then call DownloadKB again for the GET.
  std::unique_ptr<NetEx::IRequestHttx> request = NewJobRequest(
      parts.PathAndQuery(), kbSize_ == 0 ? NetEx::eHttxVerb_Head : NetEx::eHttxVerb_Get,
      kKbReadBlock, true);
  return SendJob(std::move(request));
}

bool CDownloader::DownloadLicense(const std::string& path) {
  LogLine(L"CDownloader::DownloadLicense: " + core::Utf8ToWide(path));
  if (!notify_ || path.empty()) return false;
  job_ = eJob_License;
  // License, update list and update parts reuse serverUrl_ from the last CUD or KB download.
  if (!EnsureContext(serverUrl_)) return false;
  std::unique_ptr<NetEx::IRequestHttx> request =
      NewJobRequest(WithArg(path, "LANG", language_), NetEx::eHttxVerb_Get, 0, false);
  if (!request) return false;
  request->AddHeader("Accept-Encoding: gzip, deflate\r\n");
  return SendJob(std::move(request));
}

bool CDownloader::DownloadUpdateXml(const std::string& path) {
  if (log_) log_->WriteLine(L"");
  LogLine(L"CDownloader::DownloadUpdateXml: " + core::Utf8ToWide(path));
  if (!notify_ || path.empty()) return false;
  job_ = eJob_UpdateXml;
  if (!EnsureContext(serverUrl_)) return false;
  // A name no cache has seen: the current time in milliseconds.
  char now[32];
  std::snprintf(now, sizeof now, "%lld", static_cast<long long>(core::UnixTimeMs()));
  return SendJob(NewJobRequest(WithArg(path, now, ""), NetEx::eHttxVerb_Get, 0, false));
}

bool CDownloader::DownloadUpdate(const std::string& path, uint32_t begin, uint32_t length) {
  if (log_) log_->WriteLine(L"");
  char range[64];
  std::snprintf(range, sizeof range, " (begin: %lu, length: %lu)",
                static_cast<unsigned long>(begin), static_cast<unsigned long>(length));
  LogLine(L"CDownloader::DownloadUpdate: " + core::Utf8ToWide(path) + core::Utf8ToWide(range));
  if (!notify_ || path.empty()) return false;
  job_ = eJob_Update;
  if (!EnsureContext(serverUrl_)) return false;
  std::unique_ptr<NetEx::IRequestHttx> request =
      NewJobRequest(versionArg_.empty() ? path : WithArg(path, versionArg_, ""),
                    NetEx::eHttxVerb_Get, kAdaptiveReadBlock, false);
  if (!request) return false;
  // AddRange limits the answer to length bytes starting at offset begin.
  request->AddRange(begin, length);
  return SendJob(std::move(request));
}

void CDownloader::OnRequestProgress(NetEx::IRequestHttx* request) {
  const int32_t id = request->GetId();
  if (!window_) return;
  if (request->IsStreamed()) {
    // Only the body of a successful answer is the file's; an error page or
    // a redirect's body stays with the request and goes with its failure.
    if (!IsSuccess(request->GetStatus())) return;
    // The block goes to the update run at once; it is its own progress.
    // Small reads are gathered a while, so that a slow line does not make
    // a message of every few kilobytes.
    core::CBuffer& response = request->GetResponse();
    const uint64_t now = ::GetTickCount64();
    // A block is sent only when it holds at least kSmallBlock bytes or when the last post is
    // kBlockMs old; smaller reads stay in the response buffer and grow.
    if (response.Size() == 0 || (response.Size() < kSmallBlock && now - lastBlockTick_ < kBlockMs))
      return;
    lastBlockTick_ = now;
    WaitForBlockRoom();
    auto block = std::make_unique<core::CBuffer>();
    block->Take(response);
    const uint32_t size = block->Size();
    // The size is counted before posting so that WaitForBlockRoom sees it, and undone when the
    // post fails, since that block never reaches EvaluateProgress.
    blocksInFlight_ += size;
    if (!finished_.PostOwned(window_, core::eWindowsMessage_DownloadProgress, kBlockProgress,
                             std::move(block)))
      blocksInFlight_ -= size;
  } else if (id == eJob_Kb) {
    ::PostMessageW(window_, core::eWindowsMessage_DownloadProgress, 0, request->GetCycleBytes());
  }
}

void CDownloader::WaitForBlockRoom() {
  NetEx::CHttxTransport* transport = Transport();
  const HANDLE stop = transport ? transport->StopEvent() : nullptr;
  const HANDLE wake[] = {blockTaken_.Get(), stop};
  const uint64_t start = ::GetTickCount64();
  // This holds the transport thread while more than kMaxBlocksInFlight bytes wait for the window
  // thread, rechecking after each taken block. It gives up after kBlockWaitMs in total and counts
  // the overrun, and returns at once when the transport's stop event fires.
  while (blocksInFlight_ > kMaxBlocksInFlight) {
    const uint64_t waited = ::GetTickCount64() - start;
    if (waited >= kBlockWaitMs) {
      ++blockWaitsPassed_;  // logged on the user-interface thread
      return;
    }
    const DWORD left = static_cast<DWORD>(kBlockWaitMs - waited);
    // WAIT_OBJECT_0 + 1 is the stop event, which exists only when stop is non-null; the handle
    // count is 2 then.
    if (::WaitForMultipleObjects(stop ? 2 : 1, wake, FALSE, left) == WAIT_OBJECT_0 + 1) return;
  }
}

void CDownloader::OnRequestComplete(std::unique_ptr<NetEx::IRequestHttx> request) {
  if (window_)
    finished_.PostOwned(window_, core::eWindowsMessage_DownloadComplete, 0, std::move(request));
}

void CDownloader::OnError(std::unique_ptr<NetEx::NetError> error) {
  (void)error;
  // The exchange makes a failure report at most once per job: a second error, or one after the job
  // ended, finds eJob_None.
  const int32_t job = job_.exchange(eJob_None);
  if (job == eJob_None) return;
  // Reported on the user-interface thread like every other result.
  transportFailedJob_ = job;
  // lParam 0 carries no request, so EvaluateRequest finds no owned object and reports
  // transportFailedJob_.
  if (window_) ::PostMessageW(window_, core::eWindowsMessage_DownloadComplete, 0, 0);
}

void CDownloader::EvaluateProgress(WPARAM kind, LPARAM value) {
  // Overrun counts from the transport thread are logged here and reset by the exchange.
  if (const uint32_t passed = blockWaitsPassed_.exchange(0))
    LogLine(L"Downloader: blocks waited " + std::to_wstring(passed) + L" time(s) " +
            std::to_wstring(kBlockWaitMs) + L" ms for the window; the transport read on");
  if (kind == kBlockProgress) {
    std::unique_ptr<core::CBuffer> block = finished_.TakeOwned<core::CBuffer>(value);
    if (!block) return;
    const uint32_t size = block->Size();
    // A block that arrives after the update job ended is not handed on, but its bytes are still
    // released from blocksInFlight_.
    if (notify_ && job_ == eJob_Update) notify_->OnUpdateBlock(*block);
    blocksInFlight_ -= size;
    ::SetEvent(blockTaken_.Get());
    return;
  }
  const uint32_t bytes = static_cast<uint32_t>(value);
  if (!notify_) return;
  if (job_ == eJob_Update) {
    notify_->OnUpdateProgress(bytes, 1);
  } else if (job_ == eJob_Kb) {
    kbReceived_ += bytes;
    notify_->OnKbProgress(kbReceived_, kbSize_);
  }
}

void CDownloader::EvaluateRequest(LPARAM message) {
  std::unique_ptr<NetEx::IRequestHttx> request =
      finished_.TakeOwned<NetEx::IRequestHttx>(message);
  // A null request is the post from OnError; the job is reported failed with status 404 and no
  // body.
  if (!request) {
    const int32_t job = transportFailedJob_.exchange(eJob_None);
    if (job != eJob_None && notify_) notify_->OnDownloadFailed(job, 0, 404, std::string());
    return;
  }
  // A request of a job that the transport already failed is not reported
  // a second time.
  if (!IsJob(request->GetId()) || job_ == eJob_None) return;
  const uint32_t status = request->GetStatus();
  // Status 0 counts as no HTTP answer rather than a failure; 3xx statuses pass on to the redirect
  // check, and a 3xx that is not a redirect counts as success.
  const bool failed = request->GetResult() != 0 || request->GetError() != 0 ||
                      (status != 0 && (status < 200 || status > 399));
  if (failed) {
    Failed(request.get());
  } else if (request->IsRedirect()) {
    if (!FollowRedirect(request.get())) Failed(request.get());
  } else {
    Succeeded(request.get());
  }
}

bool CDownloader::FollowRedirect(NetEx::IRequestHttx* request) {
  // The request's own redirect count, bounded by kMaxRedirects, ends a long chain.
  if (request->GetLocation().Size() == 0 || request->GetRedirects() > kMaxRedirects) return false;
  std::string text;
  request->GetLocation().ToString(text);
  // This cuts the text at its first NUL byte, if there is one.
  text.resize(std::strlen(text.c_str()));
  CUrlComponents location;
  if (!location.SetUrl(text)) return false;
  // A location without a server stays on the current one.
  const std::string root = location.ServerUrl().empty() ? contextUrl_ : location.ServerUrl();
  if (!EnsureContext(root)) return false;
  std::unique_ptr<NetEx::IRequestHttx> next;
  // The next request is made from the old one and keeps its job id, so its result reaches the same
  // job in Succeeded or Failed.
  if (!NewRequest(&next, request) || !next) return false;
  next->SetIds(contextId_, request->GetId());
  next->SetRequestUrl(location.PathAndQuery().c_str());
  return Send(std::move(next));
}

void CDownloader::Succeeded(NetEx::IRequestHttx* request) {
  if (!notify_) return;
  core::CBuffer& response = request->GetResponse();
  switch (request->GetId()) {
    case eJob_Kb:
      // This is the first pass of a KB job, the HEAD answer. Content-Length sets kbSize_, or else
      // kUnknownSize marks it as probed; the GET then starts on the same URL.
      if (kbSize_ == 0) {
        std::string headers;
        request->GetResponseHeaders().ToString(headers);
        uint32_t size = 0;
        if (ContentLengthOf(headers, &size)) kbSize_ = size;
        if (kbSize_ == 0) {
          kbSize_ = kUnknownSize;
          LogLine(L"failed to determine file size");
        } else {
          LogLine(std::to_wstring(kbSize_) + L" bytes");
        }
        notify_->OnKbProgress(0, kbSize_);
        kbReceived_ = 0;
        CUrlComponents url = request->GetUrl();
        DownloadKB(url.Url());
        return;
      }
      // job_ is cleared before notify_ is called, so a handler may start the next job without it
      // being overwritten.
      job_ = eJob_None;
      notify_->OnKbData(response);
      return;
    case eJob_License:
      job_ = eJob_None;
      notify_->OnLicenseData(response);
      return;
    case eJob_UpdateXml:
      job_ = eJob_None;
      notify_->OnUpdateXmlData(response);
      return;
    case eJob_Update:
      job_ = eJob_None;
      // false means the part arrived whole; Failed passes true with the bytes that did arrive.
      notify_->OnUpdatePart(response, false);
      return;
    case eJob_6:
      job_ = eJob_None;
      notify_->OnJob6Done();
      return;
    case eJob_CudFile:
      job_ = eJob_None;
      notify_->OnCudData(response);
      return;
    default:
      return;
  }
}

void CDownloader::Failed(NetEx::IRequestHttx* request) {
  const int32_t id = request->GetId();
  const uint32_t status = request->GetStatus();
  // A failed HEAD probe is not reported; the GET goes ahead with an unknown size.
  if (id == eJob_Kb && kbSize_ == 0) {
    // The size probe failed: fetch the package without knowing its size.
    kbSize_ = kUnknownSize;
    CUrlComponents url = request->GetUrl();
    DownloadKB(url.Url());
    return;
  }
  if (!notify_) return;
  if (IsCertificateError(request->GetError()))
    LogLine(L"CDownloader: server certificate refused, error " +
            std::to_wstring(request->GetError()));
  if (request->GetError() == ERROR_FILE_TOO_LARGE)
    LogLine(L"CDownloader: answer refused, larger than " + std::to_wstring(kMaxDocumentBytes) +
            L" bytes");
  // The bytes that did arrive are kept.
  if (id == eJob_Update && (status == 0 || IsSuccess(status)))
    notify_->OnUpdatePart(request->GetResponse(), true);
  std::string answer;
  // Only 502 and 503 bodies are passed on as the answer text; every other failure passes an empty
  // string.
  if (status == 502 || status == 503) {
    const core::CBuffer& body = request->GetResponse();
    answer.assign(reinterpret_cast<const char*>(body.Data()), body.Size());
  }
  job_ = eJob_None;
  notify_->OnDownloadFailed(id, request->GetError(), static_cast<int32_t>(status), answer);
}

}  // namespace download
