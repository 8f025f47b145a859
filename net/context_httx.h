// The HTTP context: owns the WinInet connection to one server and the
// requests in flight on it, and drives each request through its stages
// (send, read what is available, read again, finish) as WinInet's
// completion events arrive. Everything but Init and the setters runs on the
// transport thread.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "net/context_base.h"
#include "net/internet_handle.h"
#include "net/net_types.h"
#include "net/request_httx.h"

namespace NetEx {

class IContextHttx : public virtual IContextBase {
 public:
  virtual uint32_t GetTimeout() const = 0;
  virtual uint32_t GetGrowStep() const = 0;
  virtual uint32_t GetRequestCount() const = 0;
  // The client's settings before the context is posted; false when the URL
  // does not crack.
  virtual bool Init(int32_t id, const char* name, const char* url, uint32_t timeoutMs,
                    uint32_t growStep) = 0;
  virtual bool SetServerUrl(const char* url) = 0;
  virtual void SetContextArgs(const char* query) = 0;
  // A counter for the client's own use.
  virtual uint32_t IncRequestCount() = 0;
  virtual uint32_t DecRequestCount() = 0;
};

class CContextHttx : public IContextHttx, public CContextBase {
 public:
  CContextHttx() = default;
  ~CContextHttx() override;

  uint32_t GetTimeout() const override { return timeout_; }
  uint32_t GetGrowStep() const override { return growStep_; }
  uint32_t GetRequestCount() const override { return requestCount_; }
  bool Init(int32_t id, const char* name, const char* url, uint32_t timeoutMs,
            uint32_t growStep) override;
  bool SetServerUrl(const char* url) override;
  void SetContextArgs(const char* query) override;
  uint32_t IncRequestCount() override { return ++requestCount_; }
  uint32_t DecRequestCount() override { return requestCount_ ? --requestCount_ : 0; }

  // Closes and deletes every request without callbacks, logs "Destroying
  // context", closes the connection, then the base step.
  void Close() override;

  // --- the transport's side (transport thread) ---
  void Attach(CNetClient* client, CHttxTransport* transport) {
    client_ = client;
    transport_ = transport;
  }
  void SetName(const std::string& name) { name_ = name; }
  // 0, or the Windows error that kept the log from opening (183 when the
  // context has one already). Nothing is done while the settings are off.
  DWORD OpenLog(const NetLogSettings* settings, int64_t clockOffsetMs, int32_t biasSeconds);
  void SetLogClock(int64_t clockOffsetMs, int32_t biasSeconds);
  void LogCreating();
  // 0, or the error of InternetConnectA.
  DWORD Connect(HINTERNET session);
  // Takes the template's arguments, time-out and grow step where they
  // differ or are set, and logs "Modifying context".
  void Modify(const CContextHttx& from);
  // Takes the request and sends it; a request that cannot be sent goes back
  // to the client at once.
  void Submit(std::unique_ptr<CRequestHttx> request);
  // An event of one of this context's requests.
  void OnStatusEvent(std::unique_ptr<NetStatusEvent> event);
  // Deletes the request with that id without a callback; false when there
  // is none.
  bool Cancel(int32_t requestId);
  bool HasRequest(DWORD_PTR callbackValue) const { return Find(callbackValue) != requests_.end(); }
  size_t RequestsInFlight() const { return requests_.size(); }

  // The log file name for a context name: process id, name, ".log", with
  // characters a file name cannot carry replaced by '-'.
  static std::string LogFileName(DWORD processId, const std::string& name);

 private:
  using RequestList = std::list<std::unique_ptr<CRequestHttx>>;

  RequestList::iterator Find(DWORD_PTR callbackValue);
  RequestList::const_iterator Find(DWORD_PTR callbackValue) const;
  std::unique_ptr<CRequestHttx> Remove(CRequestHttx* request);
  // Closes the request's handle and deletes it, or leaves it with the
  // transport until WinInet is done with it.
  void Discard(std::unique_ptr<CRequestHttx> request);
  // Hands a finished request to the client.
  void Complete(CRequestHttx* request);

  // Stages (context_httx_request.cpp).
  bool Open(CRequestHttx* request);
  bool Send(CRequestHttx* request);
  void OnRequestComplete(CRequestHttx* request, const NetStatusEvent& event);
  void SendCompleted(CRequestHttx* request);
  // Reads what WinInet has; the request stays in the list while an
  // operation is pending, else it is finished.
  void Read(CRequestHttx* request);
  void ReadStep(CRequestHttx* request);
  static bool SetReadTarget(CRequestHttx* request, uint32_t limit);
  static DWORD CommitRead(CRequestHttx* request);
  // Ends the reading with the transport's own error (no room for the body,
  // or a body over the request's bound).
  void FailRead(CRequestHttx* request, DWORD error);
  void QueryAnswer(CRequestHttx* request);
  void Finish(CRequestHttx* request);
  bool PostResume(CRequestHttx* request);

  // Request log blocks (context_httx_log.cpp).
  void Heading(const char* title);
  void Field(const char* label, const std::string& value);
  void NumberField(const char* label, uint64_t value);
  void Bytes(const void* data, uint32_t length);
  void EndBlock();
  void LogModifying();
  void LogDestroying();
  void LogSending(CRequestHttx* request);
  void LogCookies(CRequestHttx* request);
  void LogCompleted(CRequestHttx* request);
  void LogProgress(CRequestHttx* request);
  void LogReceived(CRequestHttx* request);
  void LogRedirected(CRequestHttx* request, const std::string& url);
  void LogCanceling(CRequestHttx* request);
  void LogError(int64_t code);

  CInternetHandle connection_;
  RequestList requests_;
  uint32_t timeout_ = 0;
  uint32_t growStep_ = 0;
  uint32_t requestCount_ = 0;
};

}  // namespace NetEx
