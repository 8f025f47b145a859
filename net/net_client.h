// Base of every client of the transport. A client never calls WinInet: it
// makes contexts and requests through the transport, posts them, and gets
// the results through its callbacks, which run on the transport thread one
// at a time. Whatever a callback or a command hands over travels as a
// std::unique_ptr.
//
// A derived client must Detach in its own destructor: once its part is
// gone the transport could still call into it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "core/handle.h"
#include "net/net_types.h"

namespace NetEx {

class CHttxTransport;
class IContextHttx;
class IRequestHttx;

class CNetClient {
 public:
  // How long a client that goes waits for the transport to let it go.
  static const DWORD kDestroyDetachMs = 5000;

  CNetClient();
  // Detaches as DetachForDestruction does.
  virtual ~CNetClient();
  CNetClient(const CNetClient&) = delete;
  CNetClient& operator=(const CNetClient&) = delete;

  virtual void OnStatistics(std::unique_ptr<NetStatistics> statistics) { (void)statistics; }
  virtual void OnContextCreated(int32_t contextId) { (void)contextId; }
  virtual void OnContextModified(int32_t contextId) { (void)contextId; }
  virtual void OnContextDestroyed(int32_t contextId) { (void)contextId; }
  // The request stays with its context; seen only during the call.
  virtual void OnRequestProgress(IRequestHttx* request) { (void)request; }
  // The finished request, now the client's again.
  virtual void OnRequestComplete(std::unique_ptr<IRequestHttx> request) { (void)request; }
  virtual void OnError(std::unique_ptr<NetError> error) { (void)error; }
  // Not called by the transport.
  virtual void OnNotice(std::unique_ptr<NetNotice> notice) { (void)notice; }

  void SetTransport(CHttxTransport* transport) { transport_ = transport; }
  CHttxTransport* Transport() const { return transport_; }
  HANDLE Event() const { return event_.Get(); }

  // A new request in *out (what was there is freed): empty, or a copy of
  // templ, which must be a CRequestHttx. False without an open session.
  bool NewRequest(std::unique_ptr<IRequestHttx>* out, const IRequestHttx* templ = nullptr);
  // Posts the request; false, with the request freed, without an open
  // session or when posting fails.
  bool Send(std::unique_ptr<IRequestHttx> request);
  // Posts an initialised context for creation; the answer is
  // OnContextCreated or OnError. False, with the context freed, without an
  // open session or when posting fails.
  bool CreateContext(std::unique_ptr<IContextHttx> context);
  // The same for a template whose id names the context to change.
  bool ModifyContext(std::unique_ptr<IContextHttx> context);
  bool DestroyContext(int32_t contextId);
  // Deletes a request in flight without a callback.
  bool CancelRequest(int32_t contextId, int32_t requestId);
  bool RequestStatistics();
  // Closes and deletes every context of this client on the transport
  // thread and waits up to timeoutMs for it; false when the transport does
  // not run or the wait timed out. A detached client forgets its transport;
  // after a failed Detach the owner clears it (SetTransport(nullptr))
  // before deleting the transport.
  bool Detach(DWORD timeoutMs);

 protected:
  // For destructors of clients; call it first. Detaches within
  // kDestroyDetachMs. A transport that still runs then could call into the
  // freed client, so the process is ended instead (after a line in the
  // transport's log).
  void DetachForDestruction();

 private:
  bool Post(UINT message, LPARAM lParam);
  template <class T>
  bool PostObject(UINT message, std::unique_ptr<T> object);

  CHttxTransport* transport_ = nullptr;
  core::CScopedHandle event_;
};

}  // namespace NetEx
