/*
 * Runs a hidden-window message loop on a CThread. Start waits on readyEvent_ until Run has called
 * OnInit, and Run then pumps messages until WM_QUIT. WindowProc finds the object through the this
 * pointer that OnInit stored in GWLP_USERDATA, and routes the message to the handler map. Stopping
 * means PostQuit posting WM_QUIT, which is guarded by running_; so Run checks the stop flag once,
 * after setting running_.
 */
#include "core/window_thread.h"

namespace core {

CWindowThread::CWindowThread(const char* name)
    : CThread(name), readyEvent_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CWindowThread::~CWindowThread() { StopForDestruction(); }

void CWindowThread::Run() {
  running_ = OnInit();
  ::SetEvent(readyEvent_.Get());
  if (!running_) return;
  // A stop signalled before running_ was set posted no quit.
  const bool stopped = StopSignalled();
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 on error, and both end the loop.
  while (!stopped && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!PreTranslate(&message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  OnExit(!stopped);
  // What the queue still held is never handled now.
  posted_.FreeAll();
}

bool CWindowThread::Start(DWORD timeoutMs) {
  if (running_ || !readyEvent_.IsValid()) return false;
  ::ResetEvent(readyEvent_.Get());
  if (!CThread::Start()) return false;
  // readyEvent_ is manual-reset, so a set made by Run stays seen here even when Run got there
  // before this wait began.
  if (::WaitForSingleObject(readyEvent_.Get(), timeoutMs) != WAIT_OBJECT_0) {
    SignalStop();
    WriteLog(Label() + L" was not ready within " + std::to_wstring(timeoutMs) +
             L" ms; it ends once it is");
    ::SetLastError(ERROR_TIMEOUT);
    return false;
  }
  ::ResetEvent(readyEvent_.Get());
  // running_ holds what OnInit returned, so a failed OnInit makes Start return false with the
  // thread already ending.
  return running_;
}

bool CWindowThread::OnInit() {
  if (!window_) return false;
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

void CWindowThread::PostQuit() {
  if (running_) ::PostMessageW(window_, WM_QUIT, 0, 0);
}

bool CWindowThread::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto it = handlers_.find(message);
  if (it == handlers_.end()) return false;
  const auto& entry = it->second;
  LRESULT value = 0;
  if (entry.first && entry.second) value = entry.second(entry.first, wParam, lParam);
  if (result) *result = value;
  return true;
}

LRESULT CALLBACK CWindowThread::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  auto* self = reinterpret_cast<CWindowThread*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  LRESULT result = 0;
  // Comparing window_ sends windows whose user data is unset or belongs to another object to
  // DefWindowProcW.
  if (self && self->window_ == window && self->OnMessage(message, wParam, lParam, &result))
    return result;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace core
