// A thread that owns a hidden message window and dispatches its messages to
// handlers registered by number before Start. Objects sent to it travel
// through PostOwned/TakeOwned, so whatever its queue still holds when the
// loop ends is freed with it. Stopping posts the quit itself; a thread that
// overruns its limit is left to end its loop on its own.
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <utility>

#include "core/handle.h"
#include "core/posted_object.h"
#include "core/thread.h"

namespace core {

class CWindowThread : public CThread {
 public:
  using Handler = LRESULT (*)(void* context, WPARAM wParam, LPARAM lParam);

  explicit CWindowThread(const char* name = "");
  // Stops a running thread first (see CThread::StopForDestruction).
  ~CWindowThread() override;

  void Run() override;
  using CThread::Start;
  // Starts the thread and waits up to timeoutMs for OnInit; returns whether
  // the window thread is running. When OnInit takes longer the stop is
  // signalled, so that the thread ends as soon as OnInit returns, and
  // false comes back (GetLastError() ERROR_TIMEOUT) with the thread's
  // handle kept.
  virtual bool Start(DWORD timeoutMs);
  virtual bool PreTranslate(MSG* message) { (void)message; return false; }
  virtual bool OnInit();
  // The thread's own exit work, on the thread: normalEnd is false when its
  // message loop never ran (the stop came while OnInit ran).
  virtual void OnExit(bool normalEnd) { (void)normalEnd; running_ = false; }
  virtual void PostQuit();
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  void AddHandler(UINT message, void* context, Handler handler) {
    handlers_[message] = std::make_pair(context, handler);
  }

  HWND Window() const { return window_; }
  bool Running() const { return running_; }

  // Posts message to the thread's window with object (owned) for the
  // handler to take back with TakeOwned. False, with the object freed, when
  // the thread has no window or posting fails.
  template <class T>
  bool PostOwned(UINT message, WPARAM wParam, std::unique_ptr<T> object) {
    return posted_.PostOwned(window_, message, wParam, std::move(object));
  }
  // The object message's lParam stands for, now the caller's; null when
  // there is none (or it was freed with the queue).
  template <class T>
  std::unique_ptr<T> TakeOwned(LPARAM lParam) {
    return posted_.TakeOwned<T>(lParam);
  }
  // How many posted objects wait for their handler.
  size_t PostedObjects() const { return posted_.Count(); }

  // The window procedure every such window class uses.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // The stop of a window thread is the quit of its loop.
  void OnStopSignalled() override { PostQuit(); }

  // Set on the thread before readyEvent_; cleared when the thread is gone.
  HWND window_ = nullptr;
  CScopedHandle readyEvent_;
  std::atomic<bool> running_{false};
  std::map<UINT, std::pair<void*, Handler>> handlers_;

 private:
  CPostedObjects posted_;
};

}  // namespace core
