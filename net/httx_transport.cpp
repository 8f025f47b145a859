/*
 * Runs the HTTP transport's command handlers on the transport thread. Callers post commands
 * through PostCommand and PostObject, and RegisterHandlers routes each message to an On handler.
 * That handler takes back any posted object and works on the WinInet session, the contexts list
 * and the byte counters. Open and client detach are synchronous: the caller resets an event, posts
 * and waits, while the handler raises that event on every return through CEventRiser and leaves
 * its answer in result_. WinInet's status callbacks reach the same thread as posted NetStatusEvent
 * objects, and DrainQueue answers waiters whose commands will never be handled.
 */
#include "net/httx_transport.h"

#include <cstdio>
#include <new>

#include "net/event_riser.h"

namespace NetEx {
namespace {

// The transport, for the status callback on WinInet's threads.
std::atomic<CHttxTransport*> g_callbackTransport{nullptr};

// The name buffer in OnCreateContext has one more byte for the terminator, so snprintf cuts longer
// names to 511 characters.
const size_t kMaxContextName = 511;

}  // namespace

CHttxTransport::~CHttxTransport() {
  // Contexts are deleted outright here, whereas CloseSession and detach go through CloseContext.
  contexts_.clear();
  // WinInet never reported these handles closed; its threads may still
  // write into them, so they are left to the end of the process.
  for (auto& request : parked_) request.release();
}

// Stored atomically because StatusCallback reads it on WinInet's threads; after nullptr, later
// callbacks drop their events.
void CHttxTransport::SetCallbackTransport(CHttxTransport* transport) {
  g_callbackTransport = transport;
}

void CALLBACK CHttxTransport::StatusCallback(HINTERNET handle, DWORD_PTR contextValue,
                                             DWORD status, LPVOID info, DWORD infoLength) {
  // OnStatusEvent routes only by this value, so events without one are dropped here.
  if (!contextValue) return;
  // Four statuses pass: HANDLE_CLOSING frees a parked request, and the other three go to the
  // context holding the request.
  if (status != INTERNET_STATUS_CONNECTION_CLOSED && status != INTERNET_STATUS_REQUEST_COMPLETE &&
      status != INTERNET_STATUS_REDIRECT && status != INTERNET_STATUS_HANDLE_CLOSING)
    return;
  CHttxTransport* transport = g_callbackTransport;
  if (!transport) return;
  // nothrow allocation means a failed copy drops the event instead of throwing out of the
  // callback.
  std::unique_ptr<NetStatusEvent> event(new (std::nothrow) NetStatusEvent());
  if (!event) return;
  event->handle = handle;
  event->contextValue = contextValue;
  event->status = status;
  // The info bytes are copied into the event, so the handler reads its own buffer after this
  // callback has returned.
  if (info && infoLength) event->info.Append(info, infoLength);
  // When the thread does not run, PostObject frees the event.
  transport->PostObject(eNetTransportMsg_StatusEvent, 0, std::move(event));
}

bool CHttxTransport::PostCommand(UINT message, WPARAM wParam, LPARAM lParam) {
  // False with no window or when PostMessageW fails, for example on a full queue.
  return window_ && ::PostMessageW(window_, message, wParam, lParam);
}

bool CHttxTransport::Open(const NetOpenParams& params, DWORD timeoutMs) {
  if (opened_ || !window_ || !readyEvent_.IsValid()) return false;
  ::ResetEvent(readyEvent_.Get());
  if (!PostObject(eNetTransportMsg_Open, 0, std::make_unique<NetOpenParams>(params))) return false;
  // OnOpen raises readyEvent_ on every return, and DrainQueue raises it for an Open still queued,
  // so both end the wait early; result_ tells success from failure.
  const bool answered = ::WaitForSingleObject(readyEvent_.Get(), timeoutMs) == WAIT_OBJECT_0;
  ::ResetEvent(readyEvent_.Get());
  if (answered) return result_;
  ::SetLastError(ERROR_TIMEOUT);
  return false;
}

bool CHttxTransport::SetHttpLog(std::unique_ptr<NetLogSettings> settings) {
  // With null settings or no open session, nothing is posted and the settings are freed on return.
  return settings && opened_ && PostObject(eNetTransportMsg_SetHttpLog, 0, std::move(settings));
}

bool CHttxTransport::NewContext(CNetClient* client, std::unique_ptr<IContextHttx>* out) {
  (void)client;
  if (!out || !opened_) return false;
  *out = std::make_unique<CContextHttx>();
  return true;
}

void CHttxTransport::ParkRequest(std::unique_ptr<CRequestHttx> request) {
  parked_.push_back(std::move(request));
  parkedCount_ = parked_.size();
}

void CHttxTransport::RegisterHandlers() {
  // Converted as CHttxTransport* so that each lambda's static_cast from void* yields the same
  // pointer.
  void* self = static_cast<CHttxTransport*>(this);
  // Each handler is a captureless lambda with the transport as its context; handlers for object
  // commands turn LPARAM back into an owning pointer through TakeOwned, so the object is freed on
  // return unless the handler moves it on.
  AddHandler(eNetTransportMsg_SetLogClock, self, [](void* c, WPARAM w, LPARAM l) -> LRESULT {
    return static_cast<CHttxTransport*>(c)->OnSetLogClock(w, l);
  });
  AddHandler(eNetTransportMsg_GetStatistics, self, [](void* c, WPARAM w, LPARAM) -> LRESULT {
    // WPARAM carries the posting client's pointer, as set by CNetClient::Post and
    // CNetClient::PostObject.
    return static_cast<CHttxTransport*>(c)->OnGetStatistics(reinterpret_cast<CNetClient*>(w));
  });
  AddHandler(eNetTransportMsg_DetachClient, self, [](void* c, WPARAM w, LPARAM) -> LRESULT {
    return static_cast<CHttxTransport*>(c)->OnDetachClient(reinterpret_cast<CNetClient*>(w));
  });
  AddHandler(eNetTransportMsg_Open, self, [](void* c, WPARAM, LPARAM l) -> LRESULT {
    auto* self = static_cast<CHttxTransport*>(c);
    return self->OnOpen(self->TakeOwned<NetOpenParams>(l));
  });
  AddHandler(eNetTransportMsg_Close, self, [](void* c, WPARAM, LPARAM) -> LRESULT {
    return static_cast<CHttxTransport*>(c)->CloseSession();
  });
  AddHandler(eNetTransportMsg_SetHttpLog, self, [](void* c, WPARAM, LPARAM l) -> LRESULT {
    auto* self = static_cast<CHttxTransport*>(c);
    return self->OnSetHttpLog(self->TakeOwned<NetLogSettings>(l));
  });
  AddHandler(eNetTransportMsg_CreateContext, self, [](void* c, WPARAM w, LPARAM l) -> LRESULT {
    auto* self = static_cast<CHttxTransport*>(c);
    return self->OnCreateContext(reinterpret_cast<CNetClient*>(w),
                                 self->TakeOwned<IContextBase>(l));
  });
  AddHandler(eNetTransportMsg_ModifyContext, self, [](void* c, WPARAM w, LPARAM l) -> LRESULT {
    auto* self = static_cast<CHttxTransport*>(c);
    return self->OnModifyContext(reinterpret_cast<CNetClient*>(w),
                                 self->TakeOwned<IContextBase>(l));
  });
  AddHandler(eNetTransportMsg_DestroyContext, self, [](void* c, WPARAM w, LPARAM l) -> LRESULT {
    // The context id travels in LPARAM itself; no object is posted.
    return static_cast<CHttxTransport*>(c)->OnDestroyContext(reinterpret_cast<CNetClient*>(w),
                                                              static_cast<int32_t>(l));
  });
  AddHandler(eNetTransportMsg_SendRequest, self, [](void* c, WPARAM w, LPARAM l) -> LRESULT {
    auto* self = static_cast<CHttxTransport*>(c);
    return self->OnSendRequest(reinterpret_cast<CNetClient*>(w),
                               self->TakeOwned<IRequestHttx>(l));
  });
  AddHandler(eNetTransportMsg_CancelRequest, self, [](void* c, WPARAM w, LPARAM l) -> LRESULT {
    auto* self = static_cast<CHttxTransport*>(c);
    return self->OnCancelRequest(reinterpret_cast<CNetClient*>(w),
                                 self->TakeOwned<NetCancelRequest>(l));
  });
  AddHandler(eNetTransportMsg_StatusEvent, self, [](void* c, WPARAM, LPARAM l) -> LRESULT {
    auto* self = static_cast<CHttxTransport*>(c);
    return self->OnStatusEvent(self->TakeOwned<NetStatusEvent>(l));
  });
}

void CHttxTransport::ReportError(CNetClient* client, uint32_t kind, uint32_t code,
                                 uint32_t contextId, uint32_t requestId) {
  // Errors for a null client are dropped.
  if (!client) return;
  auto error = std::make_unique<NetError>();
  error->kind = kind;
  error->code = code;
  error->contextId = contextId;
  error->requestId = requestId;
  client->OnError(std::move(error));
}

// Installed as count hooks on each context in OnCreateContext, with the transport as the hook's
// object.
void CHttxTransport::AddSent(void* self, uint64_t bytes) {
  static_cast<CHttxTransport*>(self)->bytesSent_ += bytes;
}

void CHttxTransport::AddReceived(void* self, uint64_t bytes) {
  static_cast<CHttxTransport*>(self)->bytesReceived_ += bytes;
}

// Linear search on the pair (client, id): two clients may each own a context with id 1.
CHttxTransport::ContextList::iterator CHttxTransport::FindContext(CNetClient* client,
                                                                  int32_t contextId) {
  for (auto it = contexts_.begin(); it != contexts_.end(); ++it)
    if ((*it)->Client() == client && (*it)->GetId() == contextId) return it;
  return contexts_.end();
}

// The context is unlinked before Close runs and is deleted on return, so callers that iterate
// contexts_ must take the next iterator first.
void CHttxTransport::CloseContext(ContextList::iterator it) {
  std::unique_ptr<CContextHttx> context = std::move(*it);
  contexts_.erase(it);
  context->Close();
}

LRESULT CHttxTransport::OnOpen(std::unique_ptr<NetOpenParams> params) {
  // Raises readyEvent_ on every return below, so a failing Open does not wait out its timeout.
  CEventRiser riser(readyEvent_.Get());
  // Set false first so every early return reports failure.
  result_ = false;
  if (opened_ || !params) return 0;
  // Empty proxy strings are passed as nullptr, not as empty names; INTERNET_FLAG_ASYNC makes
  // operations on this session complete through StatusCallback.
  CInternetHandle session(::InternetOpenA(
      params->agent.c_str(), params->accessType,
      params->proxy.empty() ? nullptr : params->proxy.c_str(),
      params->proxyBypass.empty() ? nullptr : params->proxyBypass.c_str(), INTERNET_FLAG_ASYNC));
  // On any failure before the move, session's destructor closes the handle.
  if (!session.IsValid()) return 0;
  if (::InternetSetStatusCallbackA(session.Get(), &CHttxTransport::StatusCallback) ==
      INTERNET_INVALID_STATUS_CALLBACK)
    return 0;
  DWORD state = 0, length = sizeof state;
  // A session that the user put offline is switched back to connected.
  if (::InternetQueryOptionA(session.Get(), INTERNET_OPTION_CONNECTED_STATE, &state, &length) &&
      (state & INTERNET_STATE_DISCONNECTED_BY_USER)) {
    INTERNET_CONNECTED_INFO info = {INTERNET_STATE_CONNECTED, 0};
    ::InternetSetOptionA(session.Get(), INTERNET_OPTION_CONNECTED_STATE, &info, sizeof info);
  }
  DWORD connections = 0;
  length = sizeof connections;
  // A nullptr handle reads and sets the process-wide per-server limit, which is raised to 32 but
  // never lowered: 2 becomes 32, 64 stays.
  if (::InternetQueryOptionA(nullptr, INTERNET_OPTION_MAX_CONNS_PER_SERVER, &connections, &length) &&
      connections < 32) {
    connections = 32;
    ::InternetSetOptionA(nullptr, INTERNET_OPTION_MAX_CONNS_PER_SERVER, &connections,
                         sizeof connections);
  }
  // Asks WinInet to decode content-encoded response bodies.
  BOOL decoding = TRUE;
  ::InternetSetOptionA(session.Get(), INTERNET_OPTION_HTTP_DECODING, &decoding, sizeof decoding);
  // opened_ is set only after session_ holds the handle, because other threads read it through
  // IsOpen.
  session_ = std::move(session);
  opened_ = true;
  result_ = true;
  return 1;
}

LRESULT CHttxTransport::CloseSession() {
  CEventRiser riser(readyEvent_.Get());
  result_ = false;
  // Closing without a session reports failure in result_.
  if (!opened_) return 0;
  while (!contexts_.empty()) CloseContext(contexts_.begin());
  ::InternetSetStatusCallbackA(session_.Get(), nullptr);
  session_.Close();
  opened_ = false;
  result_ = true;
  return 1;
}

LRESULT CHttxTransport::OnSetHttpLog(std::unique_ptr<NetLogSettings> settings) {
  // Null settings, or settings sent without a session, are freed; stored settings reach only
  // contexts created later, through OpenLog.
  if (opened_ && settings) logSettings_ = std::move(settings);
  return 0;
}

LRESULT CHttxTransport::OnSetLogClock(WPARAM wParam, LPARAM lParam) {
  // Both values are cut to 32 bits; open contexts get the new clock here and new ones get it in
  // OnCreateContext.
  clockOffsetMs_ = static_cast<int32_t>(wParam);
  clockBiasSeconds_ = static_cast<int32_t>(lParam);
  for (auto& context : contexts_) context->SetLogClock(clockOffsetMs_, clockBiasSeconds_);
  return 0;
}

LRESULT CHttxTransport::OnGetStatistics(CNetClient* client) {
  if (!client) return 0;
  // The counters cover the whole transport, not this client.
  auto statistics = std::make_unique<NetStatistics>();
  statistics->bytesSent = bytesSent_;
  statistics->bytesReceived = bytesReceived_;
  client->OnStatistics(std::move(statistics));
  return 0;
}

LRESULT CHttxTransport::OnDetachClient(CNetClient* client) {
  // The client's event is raised on return even when the client owned no context, and result_ is
  // always true.
  CEventRiser riser(client ? client->Event() : nullptr);
  result_ = true;
  for (auto it = contexts_.begin(); it != contexts_.end();) {
    // next is taken before CloseContext erases it.
    auto next = std::next(it);
    if ((*it)->Client() == client) CloseContext(it);
    it = next;
  }
  return 1;
}

LRESULT CHttxTransport::OnCreateContext(CNetClient* client, std::unique_ptr<IContextBase> owned) {
  IContextBase* base = owned.get();
  if (!base) return 0;
  const int32_t id = base->GetId();
  if (!opened_) {
    ReportError(client, eNetError_NotOpen, 0, id, kNoRequestId);
    return 0;
  }
  // Only CContextHttx is accepted; any other type is reported as ERROR_INVALID_PARAMETER and freed
  // with owned.
  CContextHttx* httx = dynamic_cast<CContextHttx*>(base);
  if (!httx) {
    ReportError(client, eNetError_Connect, ERROR_INVALID_PARAMETER, id, kNoRequestId);
    return 0;
  }
  // Ownership moves to a CContextHttx pointer, and every early return from here deletes the
  // context.
  owned.release();
  std::unique_ptr<CContextHttx> context(httx);
  if (FindContext(client, id) != contexts_.end()) {
    ReportError(client, eNetError_Connect, ERROR_INTERNET_HANDLE_EXISTS, id, kNoRequestId);
    return 0;
  }
  context->Attach(client, this);
  // Names get the Httx prefix: id 7 with no name gives Httx.Context7, and the name api gives
  // Httx.api.
  char name[kMaxContextName + 1];
  if (context->GetName().empty())
    std::snprintf(name, sizeof name, "%s.Context%d", "Httx", static_cast<int>(id));
  else
    std::snprintf(name, sizeof name, "%s.%s", "Httx", context->GetName().c_str());
  context->SetName(name);
  DWORD code = context->OpenLog(logSettings_.get(), clockOffsetMs_, clockBiasSeconds_);
  // A nonzero code is reported to the client as a connect error.
  if (code) {
    ReportError(client, eNetError_Connect, code, id, kNoRequestId);
    return 0;
  }
  context->LogCreating();
  code = context->Connect(session_.Get());
  if (code) {
    ReportError(client, eNetError_Connect, code, id, kNoRequestId);
    return 0;
  }
  // Byte counts from the context reach bytesSent_ and bytesReceived_ through these hooks.
  CountHook sent, received;
  sent.object = received.object = this;
  sent.add = &CHttxTransport::AddSent;
  received.add = &CHttxTransport::AddReceived;
  context->SetCountHooks(sent, received);
  // Only a connected context is listed, and the client hears OnContextCreated after the context
  // can be found.
  contexts_.push_back(std::move(context));
  if (client) client->OnContextCreated(id);
  return 1;
}

LRESULT CHttxTransport::OnModifyContext(CNetClient* client, std::unique_ptr<IContextBase> owned) {
  // The posted object only carries settings: Modify copies them into the listed context with the
  // same id, and the object is freed on return.
  const IContextBase* base = owned.get();
  if (!base) return 0;
  const int32_t id = base->GetId();
  if (!opened_) {
    ReportError(client, eNetError_NotOpen, 0, id, kNoRequestId);
    return 0;
  }
  auto it = FindContext(client, id);
  const CContextHttx* from = dynamic_cast<const CContextHttx*>(base);
  // A posted object of another type is reported as no context.
  if (it == contexts_.end() || !from) {
    ReportError(client, eNetError_NoContext, 0, id, kNoRequestId);
    return 0;
  }
  (*it)->Modify(*from);
  if (client) client->OnContextModified(id);
  return 1;
}

LRESULT CHttxTransport::OnDestroyContext(CNetClient* client, int32_t contextId) {
  if (!opened_) {
    ReportError(client, eNetError_NotOpen, 0, contextId, kNoRequestId);
    return 0;
  }
  auto it = FindContext(client, contextId);
  if (it == contexts_.end()) {
    ReportError(client, eNetError_NoContext, 0, contextId, kNoRequestId);
    return 0;
  }
  CloseContext(it);
  if (client) client->OnContextDestroyed(contextId);
  return 1;
}

LRESULT CHttxTransport::OnSendRequest(CNetClient* client, std::unique_ptr<IRequestHttx> owned) {
  IRequestHttx* request = owned.get();
  if (!request) return 0;
  // opened_ is not checked: closing empties contexts_ and creation needs a session, so without a
  // session every request lands in the no-context case.
  auto it = FindContext(client, request->GetContextId());
  if (it == contexts_.end()) {
    ReportError(client, eNetError_NoContext, 0, request->GetContextId(), request->GetId());
    return 0;
  }
  CRequestHttx* httx = dynamic_cast<CRequestHttx*>(request);
  if (!httx) return 0;
  // Ownership passes to the context through Submit.
  owned.release();
  (*it)->Submit(std::unique_ptr<CRequestHttx>(httx));
  return 1;
}

LRESULT CHttxTransport::OnCancelRequest(CNetClient* client,
                                        std::unique_ptr<NetCancelRequest> cancel) {
  if (!cancel) return 0;
  auto it = FindContext(client, cancel->contextId);
  if (it == contexts_.end()) {
    ReportError(client, eNetError_NoContext, 0, cancel->contextId, cancel->requestId);
    return 0;
  }
  // A requestId of 0 cancels nothing but still returns 1 once the context is found.
  if (cancel->requestId) (*it)->Cancel(cancel->requestId);
  return 1;
}

LRESULT CHttxTransport::OnStatusEvent(std::unique_ptr<NetStatusEvent> owned) {
  const NetStatusEvent* event = owned.get();
  if (!event) return 0;
  // HANDLE_CLOSING frees the parked request whose callbackValue_ matches, after which WinInet no
  // longer writes into it.
  if (event->status == INTERNET_STATUS_HANDLE_CLOSING) {
    for (auto it = parked_.begin(); it != parked_.end(); ++it) {
      if ((*it)->callbackValue_ != event->contextValue) continue;
      // erase invalidates it, hence the break.
      parked_.erase(it);
      parkedCount_ = parked_.size();
      break;
    }
    return 0;
  }
  // Other statuses go to the first context holding a request with this value; an event that
  // matches none is freed on return.
  for (auto& context : contexts_) {
    if (!context->HasRequest(event->contextValue)) continue;
    context->OnStatusEvent(std::move(owned));
    break;
  }
  return 0;
}

void CHttxTransport::DrainQueue() {
  MSG message;
  // Removes the messages numbered from SetLogClock to StatusEvent without running their handlers;
  // only Open and detach have waiters to answer.
  while (::PeekMessageW(&message, window_, eNetTransportMsg_SetLogClock,
                        eNetTransportMsg_StatusEvent, PM_REMOVE)) {
    switch (message.message) {
      case eNetTransportMsg_Open:
        // A queued Open is answered as failed.
        result_ = false;
        ::SetEvent(readyEvent_.Get());
        break;
      case eNetTransportMsg_DetachClient: {
        // The session is closed: the client has no contexts left.
        CNetClient* client = reinterpret_cast<CNetClient*>(message.wParam);
        result_ = true;
        if (client) ::SetEvent(client->Event());
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace NetEx
