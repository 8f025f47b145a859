/*
 * Sets up an HTTP context from an id, a name and a server URL, opens its optional enciphered log
 * file and connects to the server through WinInet. The context owns a list of requests. Submit
 * tags each request with a fresh callback value, appends it to the list, then opens and sends it.
 * Complete takes a finished request out of the list and gives it to the client, while Discard and
 * Cancel drop requests without a callback. Connect must come before Submit, because Open builds
 * each request on the stored connection handle, and Attach supplies the client and transport that
 * Complete and Discard use.
 */
#include "net/context_httx.h"

#include <cstdio>

#include "core/text.h"
#include "net/httx_transport.h"
#include "net/net_client.h"

namespace NetEx {
namespace {

// The UTF-8 byte order mark, written only at the start of a new log file.
const uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};

// Status-callback values of requests; every request gets a new one, so a
// late event of a request that is gone never reaches another (WinInet
// reuses handle values, and the heap addresses).
DWORD_PTR g_lastCallbackValue = 0;

}  // namespace

// Each request is popped before Discard takes it, so the list never holds a moved-from pointer;
// the client gets no callbacks.
CContextHttx::~CContextHttx() {
  while (!requests_.empty()) {
    std::unique_ptr<CRequestHttx> request = std::move(requests_.front());
    requests_.pop_front();
    Discard(std::move(request));
  }
}

// The id, name, time-out and grow step are stored even when the URL fails to parse; a null name
// becomes empty.
bool CContextHttx::Init(int32_t id, const char* name, const char* url, uint32_t timeoutMs,
                        uint32_t growStep) {
  id_ = id;
  name_ = name ? name : "";
  timeout_ = timeoutMs;
  growStep_ = growStep;
  return SetServerUrl(url);
}

bool CContextHttx::SetServerUrl(const char* url) { return url_.SetUrl(url); }

void CContextHttx::SetContextArgs(const char* query) { url_.SetArgs(query); }

// Example: process id 1234 and name "a/b:c" give "1234.a-b-c.log"; 16 bytes hold any 32-bit id,
// the dot and the terminator.
std::string CContextHttx::LogFileName(DWORD processId, const std::string& name) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%lu.", static_cast<unsigned long>(processId));
  std::string file = prefix + name + ".log";
  for (char& c : file) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Bytes below 31 and from 128 up are replaced, so any non-ASCII UTF-8 name loses those
    // characters.
    if (byte < 31 || byte >= 128 || std::string("\"/:<>\\|").find(c) != std::string::npos) c = '-';
  }
  return file;
}

DWORD CContextHttx::OpenLog(const NetLogSettings* settings, int64_t clockOffsetMs,
                            int32_t biasSeconds) {
  // Missing or disabled settings also return 0, the same value as success.
  if (!settings || !settings->enabled) return 0;
  // A second open keeps the existing log and reports ERROR_ALREADY_EXISTS.
  if (log_) return ERROR_ALREADY_EXISTS;
  const std::wstring path =
      core::Utf8ToWide(settings->folder + LogFileName(::GetCurrentProcessId(), name_));
  // The log is configured and opened as a local and moved into log_ only on success, so a failed
  // open leaves log_ null and every Log call stays a no-op.
  std::unique_ptr<core::CCypherLog> log(new core::CCypherLog());
  log->SetLineWidth(90);
  log->SetBlankLinesAtBlockEnd(1);
  log->SetFlushAtBlockEnd(settings->flushEachBlock != 0);
  log->SetMaxBlock(settings->maxBlockSize);
  log->SetClock(clockOffsetMs, biasSeconds);
  // An empty key passes a null pointer with size 0.
  const void* key = settings->key.Size() ? settings->key.Data() : nullptr;
  if (!log->OpenEncipheredWide(path.c_str(), key, settings->key.Size(),
                               settings->cipherBufferSize)) {
    const DWORD error = ::GetLastError();
    // GetLastError can be 0 after a failed open, so ERROR_OPEN_FAILED keeps the result nonzero.
    return error ? error : ERROR_OPEN_FAILED;
  }
  // A new file (only a chunk header when enciphered) starts with the BOM.
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  // A reopened file that already has content gets no second BOM.
  if (::GetFileAttributesExW(log->Path().c_str(), GetFileExInfoStandard, &data) &&
      data.nFileSizeHigh == 0 &&
      (data.nFileSizeLow == 0 || (log->IsEnciphered() && data.nFileSizeLow == core::kCypherLogHeaderSize)))
    log->Write(kUtf8Bom, sizeof kUtf8Bom);
  log_ = std::move(log);
  return 0;
}

void CContextHttx::SetLogClock(int64_t clockOffsetMs, int32_t biasSeconds) {
  if (log_) log_->SetClock(clockOffsetMs, biasSeconds);
}

DWORD CContextHttx::Connect(HINTERNET session) {
  const std::string& host = url_.Host();
  const std::string& user = url_.User();
  const std::string& password = url_.Password();
  // Empty user names and passwords are passed as null rather than as empty strings.
  HINTERNET connection = ::InternetConnectA(
      session, host.c_str(), url_.Port(), user.empty() ? nullptr : user.c_str(),
      password.empty() ? nullptr : password.c_str(), INTERNET_SERVICE_HTTP,
      INTERNET_FLAG_EXISTING_CONNECT, 0);
  if (!connection) {
    DWORD error = ::GetLastError();
    // Falls back to ERROR_INTERNET_INVALID_URL so a failure never returns 0.
    if (!error) error = ERROR_INTERNET_INVALID_URL;
    LogError(error);
    return error;
  }
  connection_.Reset(connection);
  return 0;
}

void CContextHttx::Modify(const CContextHttx& from) {
  // The template's zero time-out or grow step means the current value is kept.
  if (!url_.SameArgs(from.url_)) url_.ReplaceArgs(from.url_);
  if (from.timeout_) timeout_ = from.timeout_;
  if (from.growStep_) growStep_ = from.growStep_;
  LogModifying();
}

CContextHttx::RequestList::iterator CContextHttx::Find(DWORD_PTR callbackValue) {
  // This is a linear search; each request's callback value is unique because Submit takes a fresh
  // one every time.
  for (auto it = requests_.begin(); it != requests_.end(); ++it)
    if ((*it)->callbackValue_ == callbackValue) return it;
  return requests_.end();
}

CContextHttx::RequestList::const_iterator CContextHttx::Find(DWORD_PTR callbackValue) const {
  for (auto it = requests_.begin(); it != requests_.end(); ++it)
    if ((*it)->callbackValue_ == callbackValue) return it;
  return requests_.end();
}

// Returns null for a request that is not in the list, which lets Complete ignore a request that
// was already handed on.
std::unique_ptr<CRequestHttx> CContextHttx::Remove(CRequestHttx* request) {
  for (auto it = requests_.begin(); it != requests_.end(); ++it) {
    if (it->get() != request) continue;
    std::unique_ptr<CRequestHttx> owned = std::move(*it);
    requests_.erase(it);
    return owned;
  }
  return nullptr;
}

void CContextHttx::Discard(std::unique_ptr<CRequestHttx> request) {
  if (!request) return;
  // Unless WinInet is still pending and a transport is attached, the request is deleted when the
  // pointer leaves scope.
  request->handle_.Close();
  // WinInet may still write into the request's buffers until it reports
  // the handle closing; the transport keeps the request until then.
  if (request->pending_ == CRequestHttx::ePending_WinInet && transport_)
    transport_->ParkRequest(std::move(request));
}

void CContextHttx::Complete(CRequestHttx* request) {
  std::unique_ptr<CRequestHttx> owned = Remove(request);
  if (!owned) return;
  owned->handle_.Close();
  // The handle is closed before the client takes ownership; with no client, the request is deleted
  // here.
  if (client_) client_->OnRequestComplete(std::move(owned));
}

void CContextHttx::Submit(std::unique_ptr<CRequestHttx> request) {
  CRequestHttx* r = request.get();
  r->context_ = this;
  // Example: with grow step 65536 and read block 262144, the block becomes 65536; a zero grow step
  // leaves it as it is.
  if (growStep_ && r->readBlock_ > growStep_) r->readBlock_ = growStep_;
  r->url_.MergeBase(url_, r->inheritArgs_ != 0);
  // The counter is incremented first, so the first value is 1. It is set before Open because
  // HttpOpenRequestA binds it as the context of the request's status events.
  r->callbackValue_ = ++g_lastCallbackValue;
  LogSending(r);
  // The request joins the list before Open and Send, so both Complete's Remove on failure and Find
  // for an early status event can see it.
  requests_.push_back(std::move(request));
  if (!Open(r) || !Send(r)) {
    LogError(r->error_);
    Complete(r);
    return;
  }
  // A send that finished at once gets no completion event.
  if (r->pending_ == CRequestHttx::ePending_None) SendCompleted(r);
}

bool CContextHttx::Cancel(int32_t requestId) {
  for (auto& request : requests_) {
    if (request->id_ != requestId) continue;
    LogCanceling(request.get());
    // The loop returns right after Remove erases the element, so the invalidated range iterator is
    // never advanced.
    Discard(Remove(request.get()));
    return true;
  }
  return false;
}

void CContextHttx::Close() {
  // Requests are discarded while transport_ is still set, so any pending request can be parked.
  while (!requests_.empty()) {
    std::unique_ptr<CRequestHttx> request = std::move(requests_.front());
    requests_.pop_front();
    Discard(std::move(request));
  }
  // Logged before the base Close drops the log.
  LogDestroying();
  connection_.Close();
  transport_ = nullptr;
  CContextBase::Close();
}

}  // namespace NetEx
