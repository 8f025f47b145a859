// The transport the launcher makes: creates its window "NetTransportWndClass"
// and registers the command handlers when its thread starts, closes the
// session and the window when the thread ends.
//
//   CNetTransport transport(instance);
//   transport.Start(5000);            // thread "CNetTransport thread"
//   transport.Open(params);           // asynchronous WinInet session
//   ... clients: SetTransport, NewContext/CreateContext, NewRequest/Send
//   client.Detach(5000); transport.PostQuit(); transport.Stop(5000);
#pragma once

#include <windows.h>

#include "net/httx_transport.h"

namespace NetEx {

class CNetTransport : public virtual CHttxTransport {
 public:
  explicit CNetTransport(HINSTANCE instance);
  // Ends a thread that still runs (see CThread::StopForDestruction).
  ~CNetTransport() override;

  bool OnInit() override;
  void OnExit(bool normalEnd) override;

  static const wchar_t kWindowClass[];

 private:
  HINSTANCE instance_;
};

}  // namespace NetEx
