// The commands of the transport window and the records that travel with
// them between clients, the transport thread and WinInet's status callback.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <string>

#include "core/buffer.h"

namespace NetEx {

// Window messages of the transport; wParam is the client where one is
// involved. WM_USER+11 is not used.
enum NetTransportMsg : UINT {
  eNetTransportMsg_SetLogClock = WM_USER + 0,
  eNetTransportMsg_GetStatistics = WM_USER + 1,
  eNetTransportMsg_DetachClient = WM_USER + 2,
  eNetTransportMsg_Open = WM_USER + 3,
  eNetTransportMsg_Close = WM_USER + 4,
  eNetTransportMsg_SetHttpLog = WM_USER + 5,
  eNetTransportMsg_CreateContext = WM_USER + 6,
  eNetTransportMsg_ModifyContext = WM_USER + 7,
  eNetTransportMsg_DestroyContext = WM_USER + 8,
  eNetTransportMsg_SendRequest = WM_USER + 9,
  eNetTransportMsg_CancelRequest = WM_USER + 10,
  eNetTransportMsg_StatusEvent = WM_USER + 12,
};

// Session parameters of Open; the caller keeps them.
struct NetOpenParams {
  std::string agent;
  uint32_t accessType = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;        // null to WinInet when empty
  std::string proxyBypass;  // null to WinInet when empty
};

// The request log: with enabled set, every context writes one.
struct NetLogSettings {
  uint8_t enabled = 0;
  uint8_t flushEachBlock = 0;
  // Folder of the log files in UTF-8, ending in a backslash.
  std::string folder;
  uint32_t reserved = 0;
  // Key of the enciphered log; empty for a plain text log.
  core::CBuffer key;
  uint32_t cipherBufferSize = 4096;
  uint32_t maxBlockSize = 4096;
};

enum NetErrorKind : uint32_t {
  eNetError_NotOpen = 1,     // the transport has no open session
  eNetError_Connect = 2,     // the context could not be made
  eNetError_NoContext = 3,   // no such context for this client
};

// Not about a request: NetError::requestId.
const uint32_t kNoRequestId = 0x80000000u;

struct NetError {
  uint32_t kind = 0;
  uint32_t code = 0;  // Windows or WinInet error, 0 when none
  uint32_t reserved = 0;
  uint32_t contextId = 0;
  uint32_t requestId = kNoRequestId;
};

struct NetStatistics {
  uint64_t bytesSent = 0;
  uint64_t bytesReceived = 0;
  uint8_t reserved[16] = {};
};

// One event of WinInet's status callback, copied on WinInet's thread.
struct NetStatusEvent {
  HINTERNET handle = nullptr;
  DWORD_PTR contextValue = 0;
  DWORD status = 0;
  core::CBuffer info;  // the status information bytes
};

// lParam of eNetTransportMsg_CancelRequest; request id 0 cancels nothing.
struct NetCancelRequest {
  int32_t contextId = 0;
  int32_t requestId = 0;
};

// Base of records a client may be handed besides the ones above.
struct NetNotice {
  virtual ~NetNotice() = default;
};

}  // namespace NetEx
