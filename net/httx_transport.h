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

  // Opens the session on the transport thread and waits for it. False when
  // a session is open already or the thread does not run. One caller at a
  // time.
  bool Open(const NetOpenParams& params);
  // Posts the request-log settings (owned); false, with them deleted,
  // without an open session.
  bool SetHttpLog(NetLogSettings* settings);
  // A fresh context in *out (what was there is deleted), for the client to
  // Init and post; false without an open session.
  bool NewContext(CNetClient* client, IContextHttx** out);
  bool IsOpen() const { return opened_; }
  // Posts a command to the transport window.
  bool PostCommand(UINT message, WPARAM wParam, LPARAM lParam);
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
  // The window that the status callback posts to; one transport per process.
  static void SetCallbackWindow(HWND window);
  void RegisterHandlers();
  // The close handler: every context closed and deleted, the callback
  // unregistered, the session closed; readyEvent signalled.
  LRESULT CloseSession();
  // Frees what commands still waiting in the queue carry and releases the
  // threads waiting for them (before the window goes).
  void DrainQueue();

 private:
  using ContextList = std::list<std::unique_ptr<CContextHttx>>;

  LRESULT OnSetLogClock(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetStatistics(CNetClient* client);
  LRESULT OnDetachClient(CNetClient* client);
  LRESULT OnOpen(const NetOpenParams* params);
  LRESULT OnSetHttpLog(NetLogSettings* settings);
  LRESULT OnCreateContext(CNetClient* client, IContextBase* context);
  LRESULT OnModifyContext(CNetClient* client, IContextBase* context);
  LRESULT OnDestroyContext(CNetClient* client, int32_t contextId);
  LRESULT OnSendRequest(CNetClient* client, IRequestHttx* request);
  LRESULT OnCancelRequest(CNetClient* client, NetCancelRequest* cancel);
  LRESULT OnStatusEvent(NetStatusEvent* event);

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
