// The network session's requests against a server on loopback, as the
// launcher's window receives their answers.
#include <gtest/gtest.h>

#include "core/file.h"
#include "core/messages.h"
#include "logic/flow_fakes.h"
#include "logic/network_session.h"
#include "support/servers.h"
#include "support/temp_folder.h"

namespace logic {
namespace {

// Records only the manifest, part and failure answers, so the wait loop below ends on the first of
// these; blocks and progress leave calls empty.
class RecordingUpdates : public IUpdateDownloadNotify {
 public:
  void OnUpdateXmlData(const core::CBuffer&) override { calls.push_back("xml"); }
  void OnUpdateBlock(core::CBuffer&) override {}
  void OnUpdatePart(const core::CBuffer&, bool) override { calls.push_back("part"); }
  void OnUpdateProgress(uint32_t, int) override {}
  void OnUpdateFailed(int32_t job, uint32_t, int32_t, const std::wstring&,
                      const std::wstring&) override {
    calls.push_back("failed " + std::to_string(job));
  }
  std::vector<std::string> calls;
};

// The window the downloader reports to, handing its messages to the
// session as the launcher's dialog does.
LRESULT CALLBACK ForwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The session pointer comes from GWLP_USERDATA, which is set only after CreateWindowW returns,
  // so messages sent during creation find null and go to DefWindowProcW.
  auto* session =
      reinterpret_cast<CNetworkSession*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (session && message == core::eWindowsMessage_DownloadComplete) {
    session->OnDownloadComplete(lParam);
    return 0;
  }
  if (session && message == core::eWindowsMessage_DownloadProgress) {
    session->OnDownloadProgress(wParam, lParam);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// The installer asks for the licence, and the update may ask for its
// manifest before the licence arrived: the one-request downloader sends
// the manifest after it, and both answers arrive.
TEST(NetworkSessionRequests, AManifestAskedForMeanwhileFollowsTheLicence) {
  LaunchContext context_;
  RecordingUpdates updates_;
  CNetworkSession session_{context_, updates_};
  test::TempFolder served;
  ASSERT_TRUE(test::WriteFileBytes(served / L"license.txt", "<LICENSE>Play fair.</LICENSE>"));
  ASSERT_TRUE(test::WriteFileBytes(served / L"update.rxml", "manifest"));
  test::DistributorServer server;
  ASSERT_TRUE(server.Start(served.Path())) << server.Diagnostics();
  // The local server is the only URL, put in the configuration before InitClientUpdateData and
  // SelectNextServer pick the selected server from it.
  context_.config.serverUrls = {server.Url("")};
  ASSERT_TRUE(session_.InitClientUpdateData());
  ASSERT_TRUE(session_.SelectNextServer());
  FakeInstall install;
  session_.SetInstall(&install);

  WNDCLASSW type = {};
  type.lpfnWndProc = ForwardingProc;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.lpszClassName = L"NetworkSessionTestWindow";
  ::RegisterClassW(&type);
  // HWND_MESSAGE makes a message-only window: never shown, yet it receives the messages that
  // ForwardingProc hands to the session.
  HWND window = ::CreateWindowW(type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                type.hInstance, nullptr);
  ASSERT_TRUE(window);
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&session_));
  ASSERT_TRUE(session_.Start(window));
  // The manifest is asked for right after the licence request, while that one has not been
  // answered yet.
  session_.DownloadLicense();
  EXPECT_TRUE(session_.RequestManifest("/update.rxml"));
  // Pumps messages until the first recorded answer or 20 seconds; each wait sleeps at most 100 ms
  // or until input arrives, then the queue is drained so ForwardingProc runs.
  const ULONGLONG guard = ::GetTickCount64() + 20000;
  while (updates_.calls.empty() && ::GetTickCount64() < guard) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  }
  session_.Stop();
  ::DestroyWindow(window);
  EXPECT_EQ(std::vector<std::wstring>{L"Play fair."}, install.licences);
  EXPECT_EQ(std::vector<std::string>{"xml"}, updates_.calls);
  // Keeps only GET request lines, each cut at its first '?' so query parameters do not matter; the
  // expected order shows the licence was asked for before the manifest.
  std::vector<std::string> asked;
  for (const std::string& line : server.RequestLog())
    if (line.find("GET ") == 0) asked.push_back(line.substr(0, line.find('?')));
  EXPECT_EQ((std::vector<std::string>{"GET /client/license", "GET /update.rxml"}), asked);
}

}  // namespace
}  // namespace logic
