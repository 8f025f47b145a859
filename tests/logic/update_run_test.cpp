// The update run built alone: its requests, its retries and give-ups, and
// the names of its part files, against fakes of the dialog, the network
// and the neighbouring flows.
#include "logic/update_run.h"

#include <gtest/gtest.h>

#include <string>

#include "core/buffer.h"
#include "download/downloader.h"
#include "logic/flow_fakes.h"
#include "logic/messages.h"
#include "support/temp_folder.h"

namespace logic {
namespace {

class UpdateRunAlone : public ::testing::Test {
 protected:
  UpdateRunAlone() {
    context_.runMode.mode = core::rmUpdate;
    context_.installFolder = folder_.Path();
    context_.config.updatePath = "/game/";
    run_.SetNeighbours(
        {&launcher_, &view_, &requests_, &client_, &install_, &assistant_, nullptr, &changes_});
  }

  // A failed request of the job and its retry timer, as the dialog hands
  // them over.
  void FailAndRetry(int32_t job, uint32_t error, int32_t status) {
    run_.OnUpdateFailed(job, error, status, L"failed " + std::to_wstring(status), std::wstring());
    run_.OnRetryTimer(job == download::CDownloader::eJob_Update ? kTimerFile : kTimerManifest);
  }

  test::TempFolder folder_;
  LaunchContext context_;
  FakeLauncher launcher_;
  FakeView view_;
  FakeRequests requests_;
  FakeClient client_;
  FakeInstall install_;
  FakeAssistant assistant_;
  FakeChanges changes_;
  CUpdateRun run_{context_};
};

TEST_F(UpdateRunAlone, AsksForTheCompressedManifestUnderTheUpdatePath) {
  run_.StartUpdate();
  ASSERT_EQ(1u, requests_.manifests.size());
  EXPECT_EQ("/game/update.rxml", requests_.manifests[0]);
  EXPECT_TRUE(install_.chosen.empty());
}

TEST_F(UpdateRunAlone, AFirstInstallationWithoutFolderHasOneChosenFirst) {
  context_.installFolder.clear();
  run_.StartUpdate();
  ASSERT_EQ(1u, install_.chosen.size());
  EXPECT_EQ(1u, requests_.manifests.size());
}

// Five retries after the first failure, then the request gives up; a
// server in maintenance (503) or one that timed out is not asked again.
TEST_F(UpdateRunAlone, ManifestRequestsAreRetriedFiveTimesUnlessTheServerIsDownOrSlow) {
  const struct {
    const char* what;
    uint32_t error;
    int32_t status;
    size_t requests;  // the first and its retries
  } cases[] = {
      {"server error", 0, 500, 6},
      {"connection refused", 12029, 0, 6},
      {"maintenance", 0, 503, 1},
      {"time-out", 12002, 0, 1},
      {"time-out of the socket", 10060, 200, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    requests_.manifests.clear();
    changes_.gaveUp.clear();
    run_.StartUpdate();
    for (int i = 0; i < 10; ++i) FailAndRetry(download::CDownloader::eJob_UpdateXml, c.error, c.status);
    EXPECT_EQ(c.requests, requests_.manifests.size());
    // Once given up, other servers take the request with the last failure;
    // a retry asks once more and counts from the first retry.
    ASSERT_FALSE(changes_.gaveUp.empty());
    EXPECT_EQ(kBoxRetryManifest, changes_.gaveUp.back().first);
    EXPECT_EQ(L"failed " + std::to_wstring(c.status), changes_.gaveUp.back().second);
    run_.RetryRequest(kBoxRetryManifest);
    EXPECT_EQ(c.requests + 1, requests_.manifests.size());
    EXPECT_EQ(1, run_.Attempts());
  }
}

TEST_F(UpdateRunAlone, AManifestArchiveThatCannotBeReadIsNotAskedForAgain) {
  run_.StartUpdate();
  core::CBuffer garbage;
  garbage.Append("not an archive", 14);
  run_.OnUpdateXmlData(garbage);
  run_.OnRetryTimer(kTimerManifest);
  EXPECT_EQ(1u, requests_.manifests.size());
  EXPECT_GT(run_.Attempts(), 5);
}

// The part file names the expected content, so that a part left by an
// earlier run is only continued by the same bytes; a folder that leaves no
// room for the name gives no part file rather than a cut one.
TEST_F(UpdateRunAlone, PartFileNamesCarryTheContentAndFitTheirFolder) {
  update::DownloadItem pack;
  pack.name = "data.pkg";
  pack.crc = 0x1A2B3C4D;
  pack.size = 123456;
  EXPECT_EQ(folder_.Path() + L"\\tmp\\1A2B3C4D.123456", run_.PartFileName(pack));

  context_.installFolder = L"C:\\" + std::wstring(MAX_PATH - 20, L'x');
  EXPECT_EQ(std::wstring(), run_.PartFileName(pack));
  context_.installFolder = L"C:\\" + std::wstring(MAX_PATH - 30, L'x');
  const std::wstring fits = run_.PartFileName(pack);
  EXPECT_FALSE(fits.empty());
  EXPECT_LT(fits.size(), static_cast<size_t>(MAX_PATH));
}

TEST_F(UpdateRunAlone, StoppingThreadsThatNeverRanReturnsAtOnce) {
  run_.StopThreads();
  run_.StopThreads();
  EXPECT_TRUE(view_.boxes.empty());
}

}  // namespace
}  // namespace logic
