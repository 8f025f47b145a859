// The launcher's network: the transport thread and the downloader on it.
#include "logic/logic.h"

namespace logic {

// Starts the transport (5000 ms), opens its session, attaches the
// downloader and gives it the selected server. True when both are up.
bool CLogic::StartNetwork() {
  // The transport and the downloader are not part of this build yet.
  Placeholder(L"StartNetwork: transport and downloader");
  return true;
}

// Detaches the downloader and stops the transport, each within 5000 ms.
void CLogic::StopNetwork() {
  Placeholder(L"StopNetwork: transport and downloader");
}

// A finished request from the transport, owned by this side: the
// downloader evaluates it and deletes it.
void CLogic::OnDownloadComplete(LPARAM request) {
  (void)request;  // nothing sends requests before the downloader exists
  LogLine(L"OnUserMessage: eWindowsMessage_DownloadComplete");
}

}  // namespace logic
