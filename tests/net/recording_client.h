// A transport client for the tests: records every callback under a lock and
// wakes the test thread, which waits for what it expects with a generous
// limit (a guard against a hang, not a time measurement).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/handle.h"
#include "net/net_client.h"
#include "net/request_httx.h"

namespace test {

class RecordingClient : public NetEx::CNetClient {
 public:
  static constexpr DWORD kWaitMs = 60000;

  RecordingClient();
  ~RecordingClient() override;

  void OnStatistics(std::unique_ptr<NetEx::NetStatistics> statistics) override;
  void OnContextCreated(int32_t contextId) override;
  void OnContextModified(int32_t contextId) override;
  void OnContextDestroyed(int32_t contextId) override;
  void OnRequestProgress(NetEx::IRequestHttx* request) override;
  void OnRequestComplete(std::unique_ptr<NetEx::IRequestHttx> request) override;
  void OnError(std::unique_ptr<NetEx::NetError> error) override;

  // Waits until done() (called under the lock) holds; false after timeoutMs.
  bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = kWaitMs);
  // Waits for the next completed request and takes it; null after the limit.
  std::unique_ptr<NetEx::IRequestHttx> TakeCompleted(DWORD timeoutMs = kWaitMs);

  // Read under the lock (or after the transport has stopped).
  std::vector<int32_t> created, modified, destroyed;
  std::vector<NetEx::NetError> errors;
  std::vector<NetEx::NetStatistics> statistics;
  std::vector<std::unique_ptr<NetEx::IRequestHttx>> completed;
  // Progress calls: count, their cycle bytes, and whether the request was
  // in the reading stage every time.
  uint32_t progressCalls = 0;
  uint64_t progressBytes = 0;
  bool progressWhileReading = true;
  // Called under the lock with each progress call's request (may be empty).
  std::function<void(NetEx::IRequestHttx*)> onProgress;

  CRITICAL_SECTION& Lock() { return lock_; }

 private:
  void Changed();

  CRITICAL_SECTION lock_;
  core::CScopedHandle changed_;
};

// Holds the client's lock for a scope.
class ClientLock {
 public:
  explicit ClientLock(RecordingClient& client) : lock_(client.Lock()) { ::EnterCriticalSection(&lock_); }
  ~ClientLock() { ::LeaveCriticalSection(&lock_); }
  ClientLock(const ClientLock&) = delete;
  ClientLock& operator=(const ClientLock&) = delete;

 private:
  CRITICAL_SECTION& lock_;
};

}  // namespace test
