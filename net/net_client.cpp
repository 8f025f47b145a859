#include "net/net_client.h"

#include "net/httx_transport.h"

namespace NetEx {

CNetClient::CNetClient() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CNetClient::~CNetClient() { Detach(INFINITE); }

void CNetClient::OnRequestComplete(IRequestHttx* request) { delete request; }

bool CNetClient::NewRequest(IRequestHttx** out, const IRequestHttx* templ) {
  if (!out || !transport_ || !transport_->IsOpen()) return false;
  CRequestHttx* request = nullptr;
  if (templ) {
    const CRequestHttx* from = dynamic_cast<const CRequestHttx*>(templ);
    if (!from) return false;
    request = new CRequestHttx(*from);
  } else {
    request = new CRequestHttx();
  }
  delete *out;
  *out = request;
  return true;
}

bool CNetClient::Post(UINT message, LPARAM lParam) {
  return transport_ && transport_->IsOpen() &&
         transport_->PostCommand(message, reinterpret_cast<WPARAM>(this), lParam);
}

bool CNetClient::Send(IRequestHttx* request) {
  if (request && Post(eNetTransportMsg_SendRequest, reinterpret_cast<LPARAM>(request))) return true;
  delete request;
  return false;
}

bool CNetClient::CreateContext(IContextHttx* context) {
  IContextBase* base = context;
  if (base && Post(eNetTransportMsg_CreateContext, reinterpret_cast<LPARAM>(base))) return true;
  delete base;
  return false;
}

bool CNetClient::ModifyContext(IContextHttx* context) {
  IContextBase* base = context;
  if (base && Post(eNetTransportMsg_ModifyContext, reinterpret_cast<LPARAM>(base))) return true;
  delete base;
  return false;
}

bool CNetClient::DestroyContext(int32_t contextId) {
  return Post(eNetTransportMsg_DestroyContext, static_cast<LPARAM>(contextId));
}

bool CNetClient::CancelRequest(int32_t contextId, int32_t requestId) {
  NetCancelRequest* cancel = new NetCancelRequest();
  cancel->contextId = contextId;
  cancel->requestId = requestId;
  if (Post(eNetTransportMsg_CancelRequest, reinterpret_cast<LPARAM>(cancel))) return true;
  delete cancel;
  return false;
}

bool CNetClient::RequestStatistics() { return Post(eNetTransportMsg_GetStatistics, 0); }

bool CNetClient::Detach(DWORD timeoutMs) {
  if (!transport_ || !transport_->Running() || !event_.IsValid()) return false;
  ::ResetEvent(event_.Get());
  if (!transport_->PostCommand(eNetTransportMsg_DetachClient, reinterpret_cast<WPARAM>(this), 0))
    return false;
  const bool signalled = ::WaitForSingleObject(event_.Get(), timeoutMs) == WAIT_OBJECT_0;
  ::ResetEvent(event_.Get());
  if (!signalled || !transport_->ResultFlag()) return false;
  // Detached: the transport may go away before this client.
  transport_ = nullptr;
  return true;
}

}  // namespace NetEx
