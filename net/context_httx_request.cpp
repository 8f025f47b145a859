// The stages of a request: open, send, then read what WinInet has until the
// answer is complete. WinInet finishes a call either at once or later with
// a completion event; every stage takes both, and the reading loop gives
// the thread back after a while so that a fast answer cannot hold it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/log/request_log.h"
#include "net/context_httx.h"
#include "net/httx_transport.h"
#include "net/net_client.h"

namespace NetEx {
namespace {

const char* const kVerbs[] = {"GET", "POST", "DELETE", "HEAD"};
const uint32_t kMinAdaptiveBlock = 8192;
// One reading step ends after this long or this many bytes (at least one
// grow step) even when WinInet keeps finishing reads at once.
const uint64_t kStepMs = 100;
const uint32_t kStepBytes = 1024 * 1024;
// Largest body whose room is taken at once from its Content-Length (a
// larger one grows from there).
const uint64_t kMaxPresize = 1024 * 1024 * 1024;

// A text header query into buffer, with zeroTail zero bytes after it.
void QueryText(HINTERNET handle, DWORD query, core::CBuffer& buffer, uint32_t zeroTail) {
  buffer.Clear();
  DWORD length = 1024;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!buffer.EnsureFree(length + 2)) return;
    DWORD size = buffer.FreeSpace();
    if (::HttpQueryInfoA(handle, query, buffer.Tail(size), &size, nullptr)) {
      buffer.Commit(size);
      for (uint32_t i = 0; i < zeroTail; ++i) buffer.AppendZero();
      return;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;
    length = size;
  }
}

// The body length the answer announces, as it arrives: 0 when unknown,
// for HEAD and bodiless statuses, and for encoded answers (WinInet decodes
// them, so the length on the wire says nothing about the bytes read).
uint64_t AnnouncedLength(CRequestHttx* r, HINTERNET handle) {
  DWORD status = 0, length = sizeof status;
  ::HttpQueryInfoA(handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length,
                   nullptr);
  if (r->GetVerb() == eHttxVerb_Head || status == 204 || status == 304) return 0;
  char text[32];
  length = sizeof text;
  if (::HttpQueryInfoA(handle, HTTP_QUERY_CONTENT_ENCODING, text, &length, nullptr)) return 0;
  length = sizeof text - 1;
  if (!::HttpQueryInfoA(handle, HTTP_QUERY_CONTENT_LENGTH, text, &length, nullptr)) return 0;
  text[std::min<DWORD>(length, sizeof text - 1)] = '\0';
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  return end != text ? value : 0;
}

// Bytes for the next read: what is available or one read block, but no
// more than the announced body still needs.
uint32_t ReadSize(CRequestHttx* r, uint32_t available, uint32_t readBlock, uint64_t announced) {
  const uint64_t received = r->GetReceived();
  uint32_t need = std::max(available, readBlock);
  if (announced > received)
    need = std::max<uint32_t>(available, static_cast<uint32_t>(std::min<uint64_t>(need, announced - received)));
  return need;
}

// Room in the body for a read of need bytes (so a presized buffer does not
// grow at its end). A buffer that must grow grows by half its size at
// least, so that a large body of unknown length is not copied at every
// grow step.
bool MakeRoom(core::CBuffer& buffer, uint32_t need) {
  const uint32_t size = buffer.Size();
  if (buffer.FreeSpace() >= need) return true;
  const uint32_t half = size / 2;
  if (half > need && half <= UINT32_MAX - size && buffer.EnsureFree(half)) return true;
  return buffer.EnsureFree(need);
}

}  // namespace

bool CContextHttx::Open(CRequestHttx* r) {
  if (r->stage_ != eHttxStage_New) return false;
  if (url_.SchemeNumber() == INTERNET_SCHEME_HTTPS)
    r->openFlags_ |= INTERNET_FLAG_SECURE;
  else
    r->openFlags_ &= ~static_cast<uint32_t>(INTERNET_FLAG_SECURE);
  const char* verb = r->verb_ < 4 ? kVerbs[r->verb_] : kVerbs[0];
  // WinInet wants an object name that starts at the root.
  std::string object = r->url_.PathAndQuery();
  if (object.empty() || object[0] != '/') object.insert(0, "/");
  const char* accept[] = {"*/*", nullptr};
  HINTERNET handle = ::HttpOpenRequestA(connection_.Get(), verb, object.c_str(), nullptr, nullptr,
                                        accept, r->openFlags_, r->callbackValue_);
  if (!handle) {
    r->error_ = ::GetLastError();
    r->result_ = kHttxResultFailed;
    return false;
  }
  r->error_ = 0;
  r->handle_.Reset(handle);
  r->stage_ = eHttxStage_Opened;
  return true;
}

bool CContextHttx::Send(CRequestHttx* r) {
  if (r->stage_ != eHttxStage_Opened && r->stage_ != eHttxStage_Sent) return false;
  HINTERNET handle = r->handle_.Get();
  DWORD timeout = r->timeout_ ? r->timeout_ : timeout_;
  if (timeout) {
    const DWORD options[] = {INTERNET_OPTION_CONNECT_TIMEOUT,
                             INTERNET_OPTION_RECEIVE_TIMEOUT,
                             INTERNET_OPTION_SEND_TIMEOUT,
                             INTERNET_OPTION_DATA_RECEIVE_TIMEOUT,
                             INTERNET_OPTION_DATA_SEND_TIMEOUT,
                             INTERNET_OPTION_DISCONNECTED_TIMEOUT,
                             INTERNET_OPTION_LISTEN_TIMEOUT};
    for (DWORD option : options) ::InternetSetOptionA(handle, option, &timeout, sizeof timeout);
  }
  if (r->securityFlags_) {
    DWORD flags = 0, length = sizeof flags;
    ::InternetQueryOptionA(handle, INTERNET_OPTION_SECURITY_FLAGS, &flags, &length);
    flags |= r->securityFlags_;
    ::InternetSetOptionA(handle, INTERNET_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
  }
  r->headers_.ToString(r->sendHeaders_);
  r->sendHeaders_ += r->extraHeader_;
  // WinInet keeps the body (not the headers) until the send completes.
  const BOOL sent = ::HttpSendRequestA(
      handle, r->sendHeaders_.empty() ? nullptr : r->sendHeaders_.c_str(),
      static_cast<DWORD>(r->sendHeaders_.size()), r->body_.Size() ? r->body_.Data() : nullptr,
      r->body_.Size());
  r->error_ = sent ? 0 : ::GetLastError();
  if (sent || r->error_ == ERROR_IO_PENDING) {
    r->stage_ = eHttxStage_Sent;
    r->pending_ = sent ? CRequestHttx::ePending_None : CRequestHttx::ePending_WinInet;
    return true;
  }
  r->result_ = kHttxResultFailed;
  return false;
}

void CContextHttx::OnStatusEvent(std::unique_ptr<NetStatusEvent> event) {
  auto it = Find(event->contextValue);
  if (it == requests_.end()) return;
  CRequestHttx* r = it->get();
  switch (event->status) {
    case INTERNET_STATUS_CONNECTION_CLOSED:
      r->connectionClosed_ = true;
      break;
    case INTERNET_STATUS_REDIRECT: {
      std::string url;
      event->info.ToString(url);
      url.resize(std::strlen(url.c_str()));
      LogRedirected(r, url);
      break;
    }
    case INTERNET_STATUS_REQUEST_COMPLETE:
      if (event->info.Size() == sizeof(INTERNET_ASYNC_RESULT)) OnRequestComplete(r, *event);
      break;
    default:
      break;
  }
}

void CContextHttx::OnRequestComplete(CRequestHttx* r, const NetStatusEvent& event) {
  // Only what this request waits for: a repeated or stray event is dropped.
  if (r->pending_ == CRequestHttx::ePending_None) return;
  INTERNET_ASYNC_RESULT result;
  std::memcpy(&result, event.info.Data(), sizeof result);
  const bool resumed = r->pending_ == CRequestHttx::ePending_Resume;
  r->pending_ = CRequestHttx::ePending_None;
  const DWORD error = (!resumed && !result.dwResult) ? result.dwError : 0;

  if (r->stage_ == eHttxStage_Sent) {
    if (!error) {
      SendCompleted(r);
      return;
    }
    LogCompleted(r);
    CountSent(r->sendHeaders_.size() + r->body_.Size());
    LogError(error);
    if (error == ERROR_INTERNET_OPERATION_CANCELLED) {
      Discard(Remove(r));
      return;
    }
    // An unknown certificate authority is accepted only when the request
    // says so; WinInet may want the flags set again and one more send.
    if (error == ERROR_INTERNET_INVALID_CA && (r->securityFlags_ & SECURITY_FLAG_IGNORE_UNKNOWN_CA) &&
        r->resends_ == 0) {
      ++r->resends_;
      LogSending(r);
      if (Send(r)) {
        if (r->pending_ == CRequestHttx::ePending_None) SendCompleted(r);
        return;
      }
      LogError(r->error_);
      Complete(r);
      return;
    }
    r->error_ = error;
    Complete(r);
    return;
  }
  if (r->stage_ == eHttxStage_Reading) {
    if (error) {
      // The read failed; keep what it delivered.
      if (r->read_.lpvBuffer) CommitRead(r);
      r->error_ = error;
      r->result_ = kHttxResultFailed;
      Finish(r);
      return;
    }
    Read(r);
  }
}

void CContextHttx::SendCompleted(CRequestHttx* r) {
  LogCompleted(r);
  CountSent(r->sendHeaders_.size() + r->body_.Size());
  Read(r);
}

void CContextHttx::Read(CRequestHttx* r) {
  ReadStep(r);
  if (r->pending_ != CRequestHttx::ePending_None) {
    if (r->readBlock_) {
      LogProgress(r);
      if (client_) client_->OnRequestProgress(r);
    }
    return;
  }
  Finish(r);
}

void CContextHttx::ReadStep(CRequestHttx* r) {
  const uint32_t stepBytes = std::max(growStep_, kStepBytes);
  if (r->stage_ == eHttxStage_Sent) {
    r->stage_ = eHttxStage_Reading;
    // The answer's status, location and headers are known with its headers
    // and asked for once, here: the client can tell a body that is the file
    // from an error page while it streams.
    QueryAnswer(r);
    r->response_.SetGranularity(growStep_);
    // A body of known length gets its room at once: growing a large body
    // step by step copies it again at every step. A streamed body needs
    // room for one step only.
    r->announcedLength_ = AnnouncedLength(r, r->handle_.Get());
    if (r->maxResponse_ && r->announcedLength_ > r->maxResponse_) {
      FailRead(r, ERROR_FILE_TOO_LARGE);
      return;
    }
    const uint64_t presize = std::min(r->announcedLength_, r->streamed_ ? stepBytes : kMaxPresize);
    if (presize > r->response_.FreeSpace())
      r->response_.EnsureFree(static_cast<uint32_t>(presize));
  } else if (r->stage_ != eHttxStage_Reading) {
    r->error_ = ERROR_INVALID_HANDLE;
    r->result_ = kHttxResultFailed;
    return;
  }
  r->error_ = 0;
  r->cycleBytes_ = 0;
  HINTERNET handle = r->handle_.Get();
  const uint64_t stepStart = ::GetTickCount64();
  bool endOfData = false;
  for (;;) {
    // Take in the read that finished.
    if (r->read_.lpvBuffer) {
      const DWORD got = CommitRead(r);
      if (r->maxResponse_ && r->received_ > r->maxResponse_) {
        FailRead(r, ERROR_FILE_TOO_LARGE);
        return;
      }
      r->cycleBytes_ += got;
      if (!got) endOfData = true;
      if (r->adaptiveBlock_ && r->cycleBytes_ && r->readStart_) {
        const int64_t elapsed = core::UnixTimeMs() - r->readStart_;
        const uint64_t factor1000 = elapsed <= 0 ? 2000 : std::min<uint64_t>(1000000 / elapsed, 2000);
        uint64_t block = static_cast<uint64_t>(r->cycleBytes_) * factor1000 / 1000;
        if (growStep_) block = std::min<uint64_t>(block, growStep_);
        r->readBlock_ = static_cast<uint32_t>(std::max<uint64_t>(block, kMinAdaptiveBlock));
      }
    }
    if (!endOfData && (r->cycleBytes_ >= stepBytes || ::GetTickCount64() - stepStart >= kStepMs) &&
        PostResume(r)) {
      r->error_ = ERROR_IO_PENDING;
      r->pending_ = CRequestHttx::ePending_Resume;
      return;
    }
    if (!endOfData && !::InternetQueryDataAvailable(handle, &r->available_, 0, 0)) {
      r->error_ = ::GetLastError();
      if (r->error_ == ERROR_IO_PENDING)
        r->pending_ = CRequestHttx::ePending_WinInet;
      else
        r->result_ = kHttxResultFailed;
      return;
    }
    if (endOfData || r->available_ == 0) {
      // WinInet takes a connection that closes early for the end of the
      // body; the announced length tells.
      if (r->announcedLength_ && r->received_ < r->announcedLength_) {
        r->error_ = ERROR_INTERNET_CONNECTION_RESET;
        r->result_ = kHttxResultFailed;
      }
      r->stage_ = eHttxStage_Done;
      if (r->IsRedirect()) ++r->redirects_;
      return;
    }
    // A streamed step hands on no more than stepBytes: its last read is cut
    // to what the step has left (while the step can end at all).
    const uint32_t stepRoom =
        r->streamed_ && r->cycleBytes_ < stepBytes ? stepBytes - r->cycleBytes_ : 0;
    if (!SetReadTarget(r, stepRoom)) {
      FailRead(r, ERROR_INSUFFICIENT_BUFFER);
      return;
    }
    if (::InternetReadFileExA(handle, &r->read_, IRF_ASYNC, r->callbackValue_)) continue;
    r->error_ = ::GetLastError();
    if (r->error_ == ERROR_IO_PENDING) {
      r->pending_ = CRequestHttx::ePending_WinInet;
      return;
    }
    r->read_.lpvBuffer = nullptr;
    r->result_ = kHttxResultFailed;
    return;
  }
}

// A streamed request reads into its own fixed buffer, never into the body:
// the client may take the body while a read of WinInet is outstanding.
// limit: the most bytes the read may take; 0 for no limit.
bool CContextHttx::SetReadTarget(CRequestHttx* r, uint32_t limit) {
  const uint32_t need = ReadSize(r, r->available_, r->readBlock_, r->announcedLength_);
  core::CBuffer& target = r->streamed_ ? r->readBuffer_ : r->response_;
  if (r->streamed_) {
    target.Clear();
    if (target.Capacity() < need && !target.Reserve(need)) return false;
  } else if (!MakeRoom(target, need)) {
    return false;
  }
  if (r->adaptiveBlock_) r->readStart_ = core::UnixTimeMs();
  uint32_t size = r->readBlock_ ? std::min(r->readBlock_, target.FreeSpace()) : target.FreeSpace();
  if (limit) size = std::min(size, limit);
  r->read_.lpvBuffer = target.Tail(size);
  r->read_.dwBufferLength = size;
  return true;
}

// Takes the bytes of the read that finished into the body; returns how
// many.
DWORD CContextHttx::CommitRead(CRequestHttx* r) {
  core::CBuffer& target = r->streamed_ ? r->readBuffer_ : r->response_;
  const DWORD got = std::min<DWORD>(r->read_.dwBufferLength, target.FreeSpace());
  r->read_.lpvBuffer = nullptr;
  r->read_.dwBufferLength = 0;
  target.Commit(got);
  if (r->streamed_) {
    r->response_.Append(r->readBuffer_.Data(), got);
    r->readBuffer_.Clear();
  }
  r->received_ += got;
  return got;
}

void CContextHttx::FailRead(CRequestHttx* r, DWORD error) {
  r->error_ = error;
  r->result_ = kHttxResultFailed;
  r->stage_ = eHttxStage_Done;
}

void CContextHttx::QueryAnswer(CRequestHttx* r) {
  HINTERNET handle = r->handle_.Get();
  DWORD status = 0, length = sizeof status;
  if (::HttpQueryInfoA(handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length,
                       nullptr))
    r->status_ = status;
  if (r->IsRedirect()) QueryText(handle, HTTP_QUERY_LOCATION, r->location_, 0);
  if (r->queryRequestHeaders_)
    QueryText(handle, HTTP_QUERY_RAW_HEADERS_CRLF | HTTP_QUERY_FLAG_REQUEST_HEADERS,
              r->requestHeaders_, 2);
  if (r->queryResponseHeaders_)
    QueryText(handle, HTTP_QUERY_RAW_HEADERS_CRLF, r->responseHeaders_, 2);
}

void CContextHttx::Finish(CRequestHttx* r) {
  // The answer was asked for as the read began; a status not to be had
  // then is asked for once more.
  if (r->stage_ == eHttxStage_Reading && !r->status_) QueryAnswer(r);
  if (r->IsRedirect()) {
    std::string location;
    r->location_.ToString(location);
    LogRedirected(r, location);
  }
  LogReceived(r);
  if (r->error_) LogError(r->error_);
  CountReceived(r->received_);
  Complete(r);
}

bool CContextHttx::PostResume(CRequestHttx* r) {
  if (!transport_) return false;
  std::unique_ptr<NetStatusEvent> event(new (std::nothrow) NetStatusEvent());
  if (!event) return false;
  event->handle = r->handle_.Get();
  event->contextValue = r->callbackValue_;
  event->status = INTERNET_STATUS_REQUEST_COMPLETE;
  INTERNET_ASYNC_RESULT result = {TRUE, 0};
  event->info.Append(&result, sizeof result);
  return transport_->PostObject(eNetTransportMsg_StatusEvent, 0, std::move(event));
}

}  // namespace NetEx
