/*
 * Runs the CThread lifecycle. Start launches ThreadEntry on a new thread that is created suspended
 * and then resumed. ThreadEntry names the thread and calls the virtual Run. Stop sets an atomic
 * flag and a manual-reset event, then waits on the thread handle with a capped limit. handle_ is
 * the shared state: Start refuses while it refers to a live thread, and Stop closes it only once
 * the thread has ended. StopForDestruction ends the whole process through AbandonProcess when the
 * thread outlives its wait.
 */
#include "core/thread.h"

#include <process.h>

#include <algorithm>

#include "core/log/launcher_log.h"
#include "core/text.h"

namespace core {
namespace {

// Names the thread for debuggers where the system can (Windows 10 1607 and
// later); elsewhere the name stays unannounced.
void AnnounceThreadName(const std::string& name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // The lookup by GetProcAddress lets this run where kernel32 has no SetThreadDescription; a null
  // result just skips naming.
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  auto set = kernel ? reinterpret_cast<SetDescription>(
                          reinterpret_cast<void*>(::GetProcAddress(kernel, "SetThreadDescription")))
                    : nullptr;
  if (set) set(::GetCurrentThread(), AnsiToWide(name).c_str());
}

}  // namespace

void AbandonProcess(CLogImplW* log, const std::wstring& why, UINT exitCode) {
  if (log) log->WriteLine(why + L"; ending the process");
  // Nothing may unwind or tear down under the thread that still runs.
  ::TerminateProcess(::GetCurrentProcess(), exitCode);
  ::ExitProcess(exitCode);  // not reached
}

CThread::CThread(const char* name)
    : name_(name ? name : ""),
      argument_(this),
      stopEvent_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CThread::~CThread() { StopForDestruction(); }

unsigned __stdcall CThread::ThreadEntry(void* object) {
  CThread* self = static_cast<CThread*>(object);
  if (!self) return 1;
  if (!self->name_.empty()) AnnounceThreadName(self->name_);
  self->Run();
  return 0;
}

bool CThread::ThreadAlive() const {
  // This is a zero-timeout wait: WAIT_TIMEOUT means the thread still runs, while an ended thread
  // or a failed wait counts as not alive.
  return handle_.IsValid() && ::WaitForSingleObject(handle_.Get(), 0) == WAIT_TIMEOUT;
}

bool CThread::Start() {
  if (ThreadAlive()) {
    ::SetLastError(ERROR_BUSY);
    return false;
  }
  handle_.Close();
  if (!routine_ || !argument_) return false;
  stopSignalled_ = false;
  if (stopEvent_.IsValid()) ::ResetEvent(stopEvent_.Get());
  // The thread is created suspended so that handle_ holds its handle before the new thread runs
  // any code.
  uintptr_t h = _beginthreadex(nullptr, 0, routine_, argument_, CREATE_SUSPENDED, nullptr);
  if (!h) return false;
  handle_.Reset(reinterpret_cast<HANDLE>(h));
  if (::ResumeThread(handle_.Get()) == static_cast<DWORD>(-1)) {
    // The thread never ran a single instruction of its own: nothing of it
    // can be left half done.
    DWORD error = ::GetLastError();
    ::TerminateThread(handle_.Get(), 0);
    handle_.Close();
    ::SetLastError(error);
    return false;
  }
  return true;
}

void CThread::SignalStop() {
  stopSignalled_ = true;
  if (stopEvent_.IsValid()) ::SetEvent(stopEvent_.Get());
  OnStopSignalled();
}

bool CThread::WaitForStop(DWORD timeoutMs) const {
  if (StopSignalled()) return true;
  if (stopEvent_.IsValid()) ::WaitForSingleObject(stopEvent_.Get(), timeoutMs);
  return StopSignalled();
}

bool CThread::Stop(DWORD timeoutMs) {
  if (!handle_.IsValid()) return true;
  if (ThreadAlive()) SignalStop();
  // Even INFINITE is capped here: min(INFINITE, 30000) waits 30000 ms.
  const DWORD limit = std::min(timeoutMs, kLongestStopMs);
  if (::WaitForSingleObject(handle_.Get(), limit) == WAIT_OBJECT_0) {
    handle_.Close();
    return true;
  }
  WriteLog(Label() + L" did not end within " + std::to_wstring(limit) +
           L" ms; it runs on to its own end");
  ::SetLastError(ERROR_TIMEOUT);
  return false;
}

void CThread::WriteLog(const std::wstring& text) const {
  if (log_) log_->WriteLine(text);
}

std::wstring CThread::Label() const { return L"Thread \"" + AnsiToWide(name_) + L"\""; }

void CThread::StopForDestruction() {
  // A thread that has ended, or was never started, returns at once; only a Stop that timed out
  // reaches AbandonProcess.
  if (!handle_.IsValid() || Stop(kDestroyStopMs)) return;
  AbandonProcess(log_, Label() + L" still runs while its object goes",
                 kAbandonedThreadExitCode);
}

}  // namespace core
