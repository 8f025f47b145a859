/*
 * Sends commands from a client to the transport window, each carrying the client's own pointer as
 * WPARAM. Answers come back through calls such as OnError and OnContextCreated, which the handlers
 * make on the transport thread. Objects are handed over as unique_ptrs and freed when the post
 * fails. Detach is the one synchronous call: it waits on the client's event until the transport
 * has closed the client's contexts, and then drops its reference to the transport.
 */
#include "net/net_client.h"

#include "net/httx_transport.h"

namespace NetEx {

// Manual-reset and initially unsignalled; Detach resets it around each wait.
CNetClient::CNetClient() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CNetClient::~CNetClient() { DetachForDestruction(); }

void CNetClient::DetachForDestruction() {
  // The process is ended only when a detach fails and the transport still runs, since it could
  // still call into this client; the second Running check catches a transport that stopped during
  // the wait.
  if (!transport_ || !transport_->Running() || Detach(kDestroyDetachMs) || !transport_->Running())
    return;
  core::AbandonProcess(transport_->Log(),
                       L"A network client goes while the transport still serves it",
                       core::CThread::kAbandonedThreadExitCode);
}

bool CNetClient::NewRequest(std::unique_ptr<IRequestHttx>* out, const IRequestHttx* templ) {
  if (!out || !transport_ || !transport_->IsOpen()) return false;
  if (templ) {
    const CRequestHttx* from = dynamic_cast<const CRequestHttx*>(templ);
    if (!from) return false;
    *out = std::make_unique<CRequestHttx>(*from);
  } else {
    *out = std::make_unique<CRequestHttx>();
  }
  return true;
}

bool CNetClient::Post(UINT message, LPARAM lParam) {
  return transport_ && transport_->IsOpen() &&
         transport_->PostCommand(message, reinterpret_cast<WPARAM>(this), lParam);
}

template <class T>
bool CNetClient::PostObject(UINT message, std::unique_ptr<T> object) {
  // A null object is refused before posting; in every false case the object is freed.
  return object && transport_ && transport_->IsOpen() &&
         transport_->PostObject(message, reinterpret_cast<WPARAM>(this), std::move(object));
}

bool CNetClient::Send(std::unique_ptr<IRequestHttx> request) {
  return PostObject(eNetTransportMsg_SendRequest, std::move(request));
}

bool CNetClient::CreateContext(std::unique_ptr<IContextHttx> context) {
  return PostObject(eNetTransportMsg_CreateContext, std::unique_ptr<IContextBase>(std::move(context)));
}

bool CNetClient::ModifyContext(std::unique_ptr<IContextHttx> context) {
  return PostObject(eNetTransportMsg_ModifyContext, std::unique_ptr<IContextBase>(std::move(context)));
}

bool CNetClient::DestroyContext(int32_t contextId) {
  return Post(eNetTransportMsg_DestroyContext, static_cast<LPARAM>(contextId));
}

bool CNetClient::CancelRequest(int32_t contextId, int32_t requestId) {
  auto cancel = std::make_unique<NetCancelRequest>();
  cancel->contextId = contextId;
  cancel->requestId = requestId;
  return PostObject(eNetTransportMsg_CancelRequest, std::move(cancel));
}

bool CNetClient::RequestStatistics() { return Post(eNetTransportMsg_GetStatistics, 0); }

bool CNetClient::Detach(DWORD timeoutMs) {
  if (!transport_ || !transport_->Running() || !event_.IsValid()) return false;
  ::ResetEvent(event_.Get());
  if (!transport_->PostCommand(eNetTransportMsg_DetachClient, reinterpret_cast<WPARAM>(this), 0))
    return false;
  const bool signalled = ::WaitForSingleObject(event_.Get(), timeoutMs) == WAIT_OBJECT_0;
  ::ResetEvent(event_.Get());
  // The flag is read after the event, once OnDetachClient or DrainQueue has set it.
  if (!signalled || !transport_->ResultFlag()) return false;
  // Detached: the transport may go away before this client.
  transport_ = nullptr;
  return true;
}

}  // namespace NetEx
