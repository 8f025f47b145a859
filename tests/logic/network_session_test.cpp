// The network session built alone: which downloader answers go to the
// update run, requests while the network is down, and the client update
// data kept in the installation folder.
#include "logic/network_session.h"

#include <gtest/gtest.h>

#include "core/file.h"
#include "download/downloader.h"
#include "logic/flow_fakes.h"
#include "support/temp_folder.h"

namespace logic {
namespace {

class RecordingUpdates : public IUpdateDownloadNotify {
 public:
  void OnUpdateXmlData(const core::CBuffer&) override { calls.push_back("xml"); }
  void OnUpdateBlock(core::CBuffer&) override { calls.push_back("block"); }
  void OnUpdatePart(const core::CBuffer&, bool failed) override {
    calls.push_back(failed ? "part failed" : "part");
  }
  void OnUpdateProgress(uint32_t, int) override { calls.push_back("progress"); }
  void OnUpdateFailed(int32_t job, uint32_t, int32_t status, const std::wstring&,
                      const std::wstring&) override {
    calls.push_back("failed " + std::to_string(job) + " " + std::to_string(status));
  }
  std::vector<std::string> calls;
};

class NetworkSessionTest : public ::testing::Test {
 protected:
  NetworkSessionTest() { context_.installFolder = folder_.Path(); }
  test::TempFolder folder_;
  LaunchContext context_;
  RecordingUpdates updates_;
  CNetworkSession session_{context_, updates_};
};

TEST_F(NetworkSessionTest, UpdateAnswersGoToTheUpdateRunAndNoOthers) {
  core::CBuffer bytes;
  session_.OnUpdateXmlData(bytes);
  session_.OnUpdateBlock(bytes);
  session_.OnUpdatePart(bytes, true);
  session_.OnUpdateProgress(10, 0);
  session_.OnDownloadFailed(download::CDownloader::eJob_Update, 0, 500, "");
  session_.OnDownloadFailed(download::CDownloader::eJob_UpdateXml, 0, 503, "notice");
  session_.OnDownloadFailed(download::CDownloader::eJob_License, 0, 404, "");
  session_.OnLicenseData(bytes);
  session_.OnCudData(bytes);
  // The licence is retried as the update's requests are; an answer without
  // a licence text fails it too.
  const std::vector<std::string> expected = {"xml",          "block",        "part failed",
                                             "progress",     "failed 5 500", "failed 4 503",
                                             "failed 3 404", "failed 3 0"};
  EXPECT_EQ(expected, updates_.calls);
}

// A licence answer reaches the installation only when it carries a text.
TEST_F(NetworkSessionTest, OnlyALicenceWithTextReachesTheInstallation) {
  FakeInstall install;
  session_.SetInstall(&install);
  const char* const answers[] = {"", "<LICENSE/>", "<html>busy</html>",
                                 "<LICENSE>Rules&lt;br/&gt;of&amp;nbsp;play</LICENSE>"};
  for (const char* answer : answers) {
    core::CBuffer bytes;
    bytes.Append(answer, static_cast<uint32_t>(strlen(answer)));
    session_.OnLicenseData(bytes);
  }
  EXPECT_EQ(std::vector<std::wstring>{L"Rules\nof play"}, install.licences);
  EXPECT_EQ(std::vector<std::string>(3, "failed 3 0"), updates_.calls);
}

TEST_F(NetworkSessionTest, RequestsWhileTheNetworkIsDownAreRefused) {
  EXPECT_FALSE(session_.IsUp());
  EXPECT_FALSE(session_.RequestManifest("/game/update.rxml"));
  EXPECT_FALSE(session_.RequestRange("/game/data.pkg", 0, 10));
  session_.MoveToServer("http://127.0.0.1:1/");
  session_.Stop();
}

// The servers of the slot become the list; without client update data of
// the configuration there is nothing to keep in "CUD.dat" for the client.
TEST_F(NetworkSessionTest, TheSlotsServersAreSelectedWithoutClientUpdateData) {
  context_.config.serverUrls = {"http://127.0.0.1:1/"};
  ASSERT_TRUE(session_.InitClientUpdateData());
  ASSERT_TRUE(session_.SelectNextServer());
  EXPECT_EQ("http://127.0.0.1:1/", session_.SelectedUrl());
  session_.StoreClientUpdateData();
  EXPECT_FALSE(core::FileExists(folder_ / L"CUD.dat"));
}

}  // namespace
}  // namespace logic
