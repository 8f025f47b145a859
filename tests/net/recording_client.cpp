/*
 * Records each network callback into the public lists under the client lock, then sets an
 * auto-reset event. WaitUntil re-checks a condition under the same lock each time that event
 * fires, until the condition holds or the deadline passes. TakeCompleted builds on it to hand out
 * finished requests, oldest first.
 */
#include "net/recording_client.h"

namespace test {

// Auto-reset and initially unset: one SetEvent releases a single wait and the event then clears
// itself.
RecordingClient::RecordingClient() : changed_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  ::InitializeCriticalSection(&lock_);
}

RecordingClient::~RecordingClient() {
  // Detached before this part goes, so no callback reaches a half object.
  Detach(INFINITE);
  ::DeleteCriticalSection(&lock_);
}

void RecordingClient::Changed() { ::SetEvent(changed_.Get()); }

void RecordingClient::OnStatistics(std::unique_ptr<NetEx::NetStatistics> statistics) {
  {
    ClientLock lock(*this);
    this->statistics.push_back(*statistics);
  }
  Changed();
}

void RecordingClient::OnContextCreated(int32_t contextId) {
  {
    ClientLock lock(*this);
    created.push_back(contextId);
  }
  Changed();
}

void RecordingClient::OnContextModified(int32_t contextId) {
  {
    ClientLock lock(*this);
    modified.push_back(contextId);
  }
  Changed();
}

void RecordingClient::OnContextDestroyed(int32_t contextId) {
  {
    ClientLock lock(*this);
    destroyed.push_back(contextId);
  }
  Changed();
}

void RecordingClient::OnRequestProgress(NetEx::IRequestHttx* request) {
  {
    ClientLock lock(*this);
    ++progressCalls;
    progressBytes += request->GetCycleBytes();
    const auto* httx = dynamic_cast<const NetEx::CRequestHttx*>(request);
    // Cleared by any call from a request that is not a CRequestHttx in its reading stage; nothing
    // here sets it back.
    if (!httx || httx->GetStage() != NetEx::eHttxStage_Reading) progressWhileReading = false;
    // The hook runs while the lock is held, so it must not wait on this client.
    if (onProgress) onProgress(request);
  }
  Changed();
}

void RecordingClient::OnRequestComplete(std::unique_ptr<NetEx::IRequestHttx> request) {
  {
    ClientLock lock(*this);
    completed.push_back(std::move(request));
  }
  Changed();
}

void RecordingClient::OnError(std::unique_ptr<NetEx::NetError> error) {
  {
    ClientLock lock(*this);
    errors.push_back(*error);
  }
  Changed();
}

bool RecordingClient::WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = ::GetTickCount64() + timeoutMs;
  for (;;) {
    {
      ClientLock lock(*this);
      // The condition is evaluated under the lock, so it may read the lists directly.
      if (done()) return true;
    }
    const ULONGLONG now = ::GetTickCount64();
    // A change between the check and the wait leaves the event set, so the wait returns at once
    // rather than missing it. For example, with a 500 ms timeout and a signal at 200 ms, the next
    // wait is at most 300 ms.
    if (now >= end) return false;
    ::WaitForSingleObject(changed_.Get(), static_cast<DWORD>(end - now));
  }
}

std::unique_ptr<NetEx::IRequestHttx> RecordingClient::TakeCompleted(DWORD timeoutMs) {
  // Returns null when nothing completed within the timeout.
  if (!WaitUntil([this] { return !completed.empty(); }, timeoutMs)) return nullptr;
  ClientLock lock(*this);
  std::unique_ptr<NetEx::IRequestHttx> request = std::move(completed.front());
  completed.erase(completed.begin());
  return request;
}

}  // namespace test
