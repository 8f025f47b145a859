/*
 * Sets up and tears down the transport thread's hidden window. OnInit makes the window, then sets
 * this transport as the callback transport and registers the handlers, and only then runs the base
 * thread's setup. OnExit clears the callback transport and closes the session before it drains the
 * queue and destroys the window.
 */
#include "net/net_transport.h"

namespace NetEx {

const wchar_t CNetTransport::kWindowClass[] = L"NetTransportWndClass";

CNetTransport::CNetTransport(HINSTANCE instance) : instance_(instance) {}

CNetTransport::~CNetTransport() { StopForDestruction(); }

bool CNetTransport::OnInit() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = &CWindowThread::WindowProc;
  windowClass.hInstance = instance_;
  windowClass.lpszClassName = kWindowClass;
  // A second transport of the process finds the class registered already.
  ::RegisterClassW(&windowClass);
  window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, nullptr, nullptr, instance_,
                              nullptr);
  // Without a window, start-up fails before the callback transport or any handler is set.
  if (!window_) return false;
  SetCallbackTransport(this);
  RegisterHandlers();
  return CWindowThread::OnInit();
}

void CNetTransport::OnExit(bool normalEnd) {
  SetCallbackTransport(nullptr);
  CloseSession();
  if (window_ && ::IsWindow(window_)) {
    DrainQueue();
    ::DestroyWindow(window_);
  }
  window_ = nullptr;
  CWindowThread::OnExit(normalEnd);
}

}  // namespace NetEx
