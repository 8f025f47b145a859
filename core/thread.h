// A thread object: Start runs Run on a new thread; Stop asks the thread to
// end (a flag and an event that Run polls, plus the subclass's own signal)
// and waits for it with a time limit. A thread that passes the limit is
// never killed, since it may be writing a file or holding a lock: it runs
// on to its own end, and its object must outlive it.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "core/handle.h"

namespace core {

class CLogImplW;

class CThread {
 public:
  using Routine = unsigned(__stdcall*)(void*);

  // The longest any Stop waits, also when asked to wait without a limit:
  // every worker polls its stop signal far more often than this.
  static const DWORD kLongestStopMs = 30000;
  // How long a destructor waits for a thread that still runs.
  static const DWORD kDestroyStopMs = 10000;
  // The exit code of a process ended because a thread object had to go
  // while its thread still ran.
  static const UINT kAbandonedThreadExitCode = ERROR_TIMEOUT;

  explicit CThread(const char* name = "");
  // Stops a running thread as StopForDestruction does.
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  virtual void Run() {}
  // False when a thread still runs (GetLastError() ERROR_BUSY) or cannot
  // be made; the handle of a thread that ended is closed first. Clears the
  // stop signal.
  virtual bool Start();
  // Signals the stop (when the thread still runs) and waits up to
  // timeoutMs, at most kLongestStopMs, for the thread to end. True when no
  // thread runs any more. False when the limit passed: the thread runs on,
  // its handle is kept (Start refuses, a later Stop waits again), the log
  // has a line and GetLastError() is ERROR_TIMEOUT.
  virtual bool Stop(DWORD timeoutMs);

  // Asks the thread to end: sets the flag and the event, then calls
  // OnStopSignalled. Any thread may call it.
  void SignalStop();
  bool StopSignalled() const { return stopSignalled_.load(); }
  // A manual-reset event, set by SignalStop, for Run bodies to wait on.
  HANDLE StopEvent() const { return stopEvent_.Get(); }

  HANDLE Handle() const { return handle_.Get(); }
  const std::string& Name() const { return name_; }
  // Where Stop writes its overrun line; null for none. Not owned.
  void SetLog(CLogImplW* log) { log_ = log; }
  CLogImplW* Log() const { return log_; }

  // The common entry of every thread: names it, runs Run, returns 0
  // (1 for a null object).
  static unsigned __stdcall ThreadEntry(void* object);

 protected:
  // The subclass's own way to make Run end soon (wake a wait, post a
  // quit); called on the thread that signals the stop.
  virtual void OnStopSignalled() {}
  // Waits up to timeoutMs for the stop signal; true when it is set.
  bool WaitForStop(DWORD timeoutMs) const;
  // For destructors of classes whose Run uses their fields; call it first.
  // Stops a running thread with kDestroyStopMs. A thread that still runs
  // then would use the object after it is freed, so the process is ended
  // instead (after a log line), leaving the thread to the end of the
  // process as promised.
  void StopForDestruction();
  // One line to the log, when there is one.
  void WriteLog(const std::wstring& text) const;
  // "Thread "name"", for log lines.
  std::wstring Label() const;

  std::string name_;
  Routine routine_ = &CThread::ThreadEntry;
  void* argument_;
  CScopedHandle handle_;

 private:
  // True when a thread handle is held and that thread has not ended.
  bool ThreadAlive() const;

  std::atomic<bool> stopSignalled_{false};
  CScopedHandle stopEvent_;
  CLogImplW* log_ = nullptr;
};

// Ends the process at once with exitCode after writing why to log (when
// given): the last resort when an object must go while a thread that uses
// it still runs.
[[noreturn]] void AbandonProcess(CLogImplW* log, const std::wstring& why, UINT exitCode);

}  // namespace core
