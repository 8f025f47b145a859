// Failed requests of the update run: counted, retried after 1000 ms, and
// given up after five retries.
#include <cwchar>

#include "core/text.h"
#include "logic/logic.h"
#include "logic/messages.h"
#include "skin/localisation/current_language.h"
#include "update/manifest/compressed_manifest.h"

namespace logic {
namespace {

const int32_t kGivenUp = 6;
const DWORD kTimeoutError = 12002;  // ERROR_INTERNET_TIMEOUT
const int kUnexpectedAnswer = 30;
const int kAttemptText = 37;
const int kManifestKind = 6;
const int kFileKind = 7;

}  // namespace

void CLogic::OnDownloadFailed(int32_t job, uint32_t errorCode, int32_t status,
                              const std::string& answer) {
  LogLine(L"OnDownloadFailed: job " + std::to_wstring(job) + L", error " +
          std::to_wstring(errorCode) + L", status " + std::to_wstring(status));
  switch (job) {
    case download::CDownloader::eJob_UpdateXml:
    case download::CDownloader::eJob_Update:
      CountFailure(errorCode, status);
      lastErrorText_ = answer.empty() ? L"status " + std::to_wstring(status) + L", error " +
                                            std::to_wstring(errorCode)
                                      : core::Utf8ToWide(answer);
      ::SetTimer(Dialog(), job == download::CDownloader::eJob_Update ? kTimerFile : kTimerManifest,
                 kRetryTimerMs, nullptr);
      return;
    default:
      Placeholder(L"OnDownloadFailed (job " + std::to_wstring(job) + L")");
      return;
  }
}

// A server that is down for maintenance or does not answer in time is not
// asked again.
void CLogic::CountFailure(uint32_t errorCode, int32_t status) {
  if (status == 503 || errorCode == kTimeoutError) attempts_ = kGivenUp;
  else ++attempts_;
}

void CLogic::ReportUnexpectedAnswer() {
  ++attempts_;
  LogLine(L"Server answer is unexpected: " +
          (queue_.empty() ? std::wstring() : core::Utf8ToWide(queue_.front().name)));
  lastErrorText_ = skin::GetString(kUnexpectedAnswer);
  ::SetTimer(Dialog(), kTimerFile, kRetryTimerMs, nullptr);
}

void CLogic::ShowAttempt() {
  if (attempts_ <= 0) return;
  wchar_t text[128] = L"";
  std::swprintf(text, 128, skin::GetString(kAttemptText).c_str(), attempts_);
  Placeholder(std::wstring(L"Page text \"") + text + L"\"");
}

bool CLogic::RetryManifest() {
  if (attempts_ > 5) {
    LogLine(L"attempts run out");
    return false;
  }
  LogLine(L"continue downloading xml attempt #" + std::to_wstring(attempts_));
  ShowAttempt();
  if (!downloader_ || !downloader_->DownloadUpdateXml(updateBase_ + update::kManifestFileName))
    LogLine(L"update.rxml request could not be sent");
  return true;
}

bool CLogic::RetryFile() {
  if (attempts_ > 5) {
    LogLine(L"attempts run out");
    return false;
  }
  LogLine(L"continue downloading attempt #" + std::to_wstring(attempts_));
  if (!queue_.empty()) {
    update::DownloadItem& item = queue_.front();
    item.downloaded = PartBytes(PartFileName(item), nullptr);
    item.remaining = item.downloaded < item.size ? item.size - item.downloaded : 0;
    ShowAttempt();
    if (!paused_) DownloadNext();
  }
  return true;
}

// The request gave up: until servers can be changed, the retry box with the
// last error is what remains.
void CLogic::GiveUp(int kind) {
  boxKind_ = kind;
  Placeholder(L"Changing servers");
  Placeholder(L"Retry box \"" + lastErrorText_ + L"\"");
}

void CLogic::OnRetryTimer(UINT_PTR id) {
  if (id == kTimerManifest && !RetryManifest()) GiveUp(kManifestKind);
  if (id == kTimerFile && !RetryFile()) GiveUp(kFileKind);
}

}  // namespace logic
