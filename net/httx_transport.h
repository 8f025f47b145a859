// The HTTP transport: one asynchronous WinInet session, the contexts of all
// clients, the request-log settings, the byte counters and the handlers of
// the command messages. Every handler runs on the transport thread.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

#include "net/context_httx.h"
#include "net/internet_handle.h"
#include "net/net_client.h"
#include "net/net_transport_base.h"
#include "net/net_types.h"
#include "net/request_httx.h"

namespace NetEx {

class CHttxTransport : public virtual CNetTransportBase {
 public:
  CHttxTransport() = default;
  ~CHttxTransport() override;

  // How long Open waits for the transport thread by default.
  static const DWORD kOpenLimitMs = 5000;

  // Opens the session on the transport thread (which gets its own copy of
  // params) and waits up to timeoutMs for it. False when a session is open
  // already, the thread does not run, or the wait timed out
  // (GetLastError() ERROR_TIMEOUT; the thread may still open the session
  // later). One caller at a time.
  bool Open(const NetOpenParams& params, DWORD timeoutMs = kOpenLimitMs);
  // Posts the request-log settings; false, with them freed, without an
  // open session.
  bool SetHttpLog(std::unique_ptr<NetLogSettings> settings);
  // A fresh context in *out (what was there is freed), for the client to
  // Init and post; false without an open session.
  bool NewContext(CNetClient* client, std::unique_ptr<IContextHttx>* out);
  bool IsOpen() const { return opened_; }
  // Posts a command without an object to the transport window.
  bool PostCommand(UINT message, WPARAM wParam, LPARAM lParam);
  // Posts a command with the object it hands over; false, with the object
  // freed, when the thread does not run.
  template <class T>
  bool PostObject(UINT message, WPARAM wParam, std::unique_ptr<T> object) {
    return Running() && PostOwned(message, wParam, std::move(object));
  }
  // The result of the last synchronous command.
  bool ResultFlag() const { return result_; }

  // Keeps a request whose handle was closed while WinInet still works on
  // it, until WinInet reports the handle closing.
  void ParkRequest(std::unique_ptr<CRequestHttx> request);
  // How many such requests wait for WinInet (readable on any thread).
  size_t ParkedRequests() const { return parkedCount_; }

  // WinInet's status callback: copies the event and posts it to the
  // transport window.
  static void CALLBACK StatusCallback(HINTERNET handle, DWORD_PTR contextValue, DWORD status,
                                      LPVOID info, DWORD infoLength);

 protected:
  // The transport that the status callback posts to; one per process.
  static void SetCallbackTransport(CHttxTransport* transport);
  void RegisterHandlers();
  // The close handler: every context closed and deleted, the callback
  // unregistered, the session closed; readyEvent signalled.
  LRESULT CloseSession();
  // Takes the commands still waiting in the queue and releases the threads
  // waiting for them (before the window goes); the objects they carry are
  // freed with the thread's posted objects.
  void DrainQueue();

 private:
  using ContextList = std::list<std::unique_ptr<CContextHttx>>;

  LRESULT OnSetLogClock(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetStatistics(CNetClient* client);
  LRESULT OnDetachClient(CNetClient* client);
  LRESULT OnOpen(std::unique_ptr<NetOpenParams> params);
  LRESULT OnSetHttpLog(std::unique_ptr<NetLogSettings> settings);
  LRESULT OnCreateContext(CNetClient* client, std::unique_ptr<IContextBase> context);
  LRESULT OnModifyContext(CNetClient* client, std::unique_ptr<IContextBase> context);
  LRESULT OnDestroyContext(CNetClient* client, int32_t contextId);
  LRESULT OnSendRequest(CNetClient* client, std::unique_ptr<IRequestHttx> request);
  LRESULT OnCancelRequest(CNetClient* client, std::unique_ptr<NetCancelRequest> cancel);
  LRESULT OnStatusEvent(std::unique_ptr<NetStatusEvent> event);

  ContextList::iterator FindContext(CNetClient* client, int32_t contextId);
  void CloseContext(ContextList::iterator it);
  static void ReportError(CNetClient* client, uint32_t kind, uint32_t code, uint32_t contextId,
                          uint32_t requestId);
  static void AddSent(void* self, uint64_t bytes);
  static void AddReceived(void* self, uint64_t bytes);

  CInternetHandle session_;
  std::atomic<bool> opened_{false};
  ContextList contexts_;
  std::unique_ptr<NetLogSettings> logSettings_;
  uint64_t bytesSent_ = 0;
  uint64_t bytesReceived_ = 0;
  int64_t clockOffsetMs_ = 0;
  int32_t clockBiasSeconds_ = 0;
  std::atomic<bool> result_{false};
  std::list<std::unique_ptr<CRequestHttx>> parked_;
  std::atomic<size_t> parkedCount_{0};
};

}  // namespace NetEx
