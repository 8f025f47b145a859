// The client session built alone: the client's command line, the wait for
// running clients, the pause and where exit requests lead, against
// fakes of the launcher, the dialog and the server data.
#include "logic/client_session.h"

#include <gtest/gtest.h>

#include "core/file.h"
#include "core/messages.h"
#include "logic/flow_fakes.h"
#include "support/temp_folder.h"

namespace logic {
namespace {

class ClientSessionTest : public ::testing::Test {
 protected:
  ClientSessionTest() {
    context_.runMode.mode = core::rmUpdate;
    context_.installFolder = folder_.Path();
    context_.config.clientProcess = "bin\\Game Client.exe";
    server_.url = "https://a.example/";
    session_.SetNeighbours({&launcher_, &view_, &update_, &server_});
  }

  test::TempFolder folder_;
  LaunchContext context_;
  FakeLauncher launcher_;
  FakeView view_;
  FakeUpdate update_;
  FakeServer server_;
  CClientSession session_{context_};
};

TEST_F(ClientSessionTest, TheClientIsStartedFromItsQuotedPathWithTheSelectedServer) {
  const std::wstring line = session_.ClientCommandLine();
  const std::wstring start = L"\"" + folder_.Path() + L"\\bin\\Game Client.exe\" -server https://a.example/";
  EXPECT_EQ(0u, line.find(start)) << line;
}

TEST_F(ClientSessionTest, NoRunningClientIsWaitedFor) {
  EXPECT_TRUE(session_.WaitForClientsToClose());
  EXPECT_EQ(folder_.Path(), context_.installFolder);
}

// A player's launcher ends with its first exit request; one started by the
// client waits for both the client's start and the download.
TEST_F(ClientSessionTest, ExitRequestsEndTheLauncherWhenEverythingIsOver) {
  session_.OnExitRequest(core::eExit_RunThread);
  EXPECT_EQ(1, launcher_.quits);

  context_.flags.startedByClient = true;
  CClientSession byClient(context_);
  byClient.SetNeighbours({&launcher_, &view_, &update_, &server_});
  byClient.OnExitRequest(core::eExit_RunThread);
  EXPECT_EQ(1, launcher_.quits);
  byClient.OnExitRequest(core::eExit_SilentDownload);
  EXPECT_EQ(2, launcher_.quits);
}

TEST_F(ClientSessionTest, ThePauseResumesTheDownloadWhenLifted) {
  session_.TogglePause();
  EXPECT_TRUE(session_.Paused());
  session_.TogglePause();
  EXPECT_FALSE(session_.Paused());
}

}  // namespace
}  // namespace logic
