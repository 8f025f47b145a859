// What the downloader tests share: a transport with an open session, a
// downloader on it that reports to a recording notify, and a hidden window
// on the test thread that plays the launcher window: the test pumps its
// messages as the user-interface thread and hands them to the downloader as
// the launcher logic does.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/log/launcher_log.h"
#include "download/downloader.h"
#include "download/downloader_notify.h"
#include "net/net_transport.h"
#include "support/temp_folder.h"

namespace test {

// Records every call in order. With keepBytes off, update parts are only
// counted and folded into a CRC (for downloads too big to keep).
class RecordingNotify : public download::IDownloaderNotify {
 public:
  struct Failure {
    int32_t job;
    uint32_t error;
    int32_t status;
    std::string answer;
  };

  void OnCudData(const core::CBuffer& response) override;
  void OnKbProgress(uint32_t received, uint32_t size) override;
  void OnKbData(const core::CBuffer& response) override;
  void OnLicenseData(const core::CBuffer& response) override;
  void OnUpdateXmlData(const core::CBuffer& response) override;
  void OnUpdateBlock(core::CBuffer& block) override;
  void OnUpdatePart(const core::CBuffer& response, bool failed) override;
  void ItemDone() override { calls.push_back("ItemDone"); }
  void OnUpdateProgress(uint32_t bytes, int flag) override;
  void OnJob6Done() override;
  void OnDownloadFailed(int32_t job, uint32_t errorCode, int32_t status,
                        const std::string& answer) override;

  // Call names in order ("OnUpdatePart failed" for a failed part); repeated
  // progress and block calls are not listed.
  std::vector<std::string> calls;
  // The bytes of the last data call; for an update range, its blocks and
  // its last bytes.
  std::string data;
  // Blocks of update ranges so far, and the largest.
  uint32_t blocks = 0;
  uint32_t largestBlock = 0;
  std::vector<std::pair<uint32_t, uint32_t>> kbProgress;
  uint64_t progressBytes = 0;
  std::vector<Failure> failures;
  bool keepBytes = true;
  uint64_t partBytes = 0;
  uint32_t partCrc = 0;
  // The blocks of the current range (keepBytes on).
  std::string rangeData;
  // A job was reported (data or failure).
  bool finished = false;

 private:
  void Data(const char* call, const core::CBuffer& response);
  // Counts update bytes into partBytes and partCrc.
  void CountPart(const core::CBuffer& bytes);
};

class DownloaderFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh downloader (the previous one detached) with server as its
  // server URL.
  void NewDownloader(const std::string& serverUrl);
  // Pumps the window's messages until the notify has a finished job; false
  // after a guard against a hang.
  bool WaitFinished();
  // The launcher log so far.
  std::string LogText() const;

  TempFolder folder_;
  core::CLogImplW log_;
  std::unique_ptr<NetEx::CNetTransport> transport_;
  std::unique_ptr<download::CDownloader> downloader_;
  RecordingNotify notify_;
  HWND window_ = nullptr;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace test
