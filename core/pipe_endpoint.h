// One end of a named byte pipe: the launcher creates it (as the server),
// its assistant connects to it (as the client). Blocking, duplex, one
// instance, 1024-byte buffers both ways.
#pragma once

#include <windows.h>

#include <string>

#include "core/handle.h"

namespace core {

class CPipeEndpoint {
 public:
  CPipeEndpoint() = default;
  ~CPipeEndpoint() { Close(); }
  CPipeEndpoint(const CPipeEndpoint&) = delete;
  CPipeEndpoint& operator=(const CPipeEndpoint&) = delete;

  // Opens the pipe name as its client. A busy pipe is waited for up to
  // 10000 ms and tried again, 5 attempts in all; other errors fail at once.
  // The server may identify the caller but never act as it. False with
  // GetLastError() when it could not be opened.
  bool Connect(const std::wstring& name);
  // Creates the pipe name as its server; true at once when this endpoint
  // already holds it. The pipe must be the first of its name (a pipe that
  // another process made first is a failure, ERROR_ACCESS_DENIED), and only
  // this process's user, SYSTEM and the Administrators may open it. False
  // with GetLastError() on failure.
  bool Create(const std::wstring& name);
  // One write of all length bytes; false when it fails or comes up short.
  bool Write(const void* bytes, DWORD length);
  // Reads until exactly length bytes have arrived; false when a read fails
  // or the other end closes before.
  bool ReadExact(void* buffer, DWORD length);
  // Flushes, disconnects (server end), closes and forgets the name.
  void Close();

  bool IsOpen() const { return handle_.IsValid(); }
  HANDLE Handle() const { return handle_.Get(); }
  const std::wstring& Name() const { return name_; }

 private:
  CScopedFileHandle handle_;
  std::wstring name_;
  bool server_ = false;
};

}  // namespace core
