// Failed requests of the update run: counted, retried after 1000 ms, and
// given up after five retries.
#include <cwchar>

#include "core/text.h"
#include "download/downloader.h"
#include "logic/messages.h"
#include "logic/update_run.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/text_format.h"
#include "update/manifest/compressed_manifest.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

const int32_t kMostRetries = 5;
const DWORD kTimeoutError = 12002;  // ERROR_INTERNET_TIMEOUT

}  // namespace

void CUpdateRun::OnUpdateFailed(int32_t job, uint32_t errorCode, int32_t status,
                                const std::string& answer) {
  CountFailure(errorCode, status);
  lastErrorText_ = answer.empty() ? L"status " + std::to_wstring(status) + L", error " +
                                        std::to_wstring(errorCode)
                                  : core::Utf8ToWide(answer);
  ::SetTimer(n_.view->Window(),
             job == download::CDownloader::eJob_Update ? kTimerFile : kTimerManifest,
             kRetryTimerMs, nullptr);
}

// A server that is down for maintenance or does not answer in time is not
// asked again.
void CUpdateRun::CountFailure(uint32_t errorCode, int32_t status) {
  if (status == 503 || errorCode == kTimeoutError) attempts_ = kGivenUp;
  else ++attempts_;
}

void CUpdateRun::ReportUnexpectedAnswer() {
  ++attempts_;
  Log(L"Server answer is unexpected: " +
      (queue_.empty() ? std::wstring() : core::Utf8ToWide(queue_.front().name)));
  lastErrorText_ = skin::GetString(skin::kStrUnexpectedAnswer);
  ::SetTimer(n_.view->Window(), kTimerFile, kRetryTimerMs, nullptr);
}

void CUpdateRun::ShowAttempt() {
  if (attempts_ <= 0) return;
  Log(L"Page text \"" + skin::FormatString(skin::kStrAttempt, static_cast<int>(attempts_)) +
      L"\": not available in this build");
}

bool CUpdateRun::RetryManifest() {
  if (attempts_ > kMostRetries) {
    Log(L"attempts run out");
    return false;
  }
  Log(L"continue downloading xml attempt #" + std::to_wstring(attempts_));
  ShowAttempt();
  RequestManifest();
  return true;
}

bool CUpdateRun::RetryFile() {
  if (attempts_ > kMostRetries) {
    Log(L"attempts run out");
    return false;
  }
  Log(L"continue downloading attempt #" + std::to_wstring(attempts_));
  if (!queue_.empty()) {
    update::DownloadItem& item = queue_.front();
    item.downloaded = PartBytes(PartFileName(item), nullptr);
    item.remaining = item.downloaded < item.size ? item.size - item.downloaded : 0;
    ShowAttempt();
    // The next range of a download that goes on keeps its estimate.
    if (attempts_ > 0) RestartRate();
    if (!n_.client->Paused()) DownloadNext();
  }
  return true;
}

// The request gave up: until servers can be changed, the retry box with the
// last error is what remains.
void CUpdateRun::GiveUp(int kind) {
  boxKind_ = kind;
  Log(L"Changing servers: not available in this build");
  Log(L"Retry box \"" + lastErrorText_ + L"\": not available in this build");
}

void CUpdateRun::OnRetryTimer(UINT_PTR id) {
  if (id == kTimerManifest && !RetryManifest()) GiveUp(kBoxRetryManifest);
  if (id == kTimerFile && !RetryFile()) GiveUp(kBoxRetryFile);
}

void CUpdateRun::ResumeDownload() {
  RestartRate();
  Log(L"Resume download: not available in this build");
}

}  // namespace logic
