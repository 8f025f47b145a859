// Failed requests of the update run: counted, retried after 1000 ms, given
// up after five retries, and then handed to the change of servers.
#include <windows.h>

#include <wininet.h>

#include <cwchar>

#include "core/text.h"
#include "download/downloader.h"
#include "logic/error_texts.h"
#include "logic/messages.h"
#include "logic/update_run.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/string_numbers.h"
#include "skin/localisation/text_format.h"
#include "update/manifest/compressed_manifest.h"

namespace logic {
namespace {

const int32_t kMostRetries = 5;

bool Maintenance(int32_t status) { return status == 502 || status == 503; }

// WinInet's time-out, or the socket's, which WinInet under Wine reports
// when an answer stops coming.
bool TimedOut(uint32_t errorCode) {
  return errorCode == ERROR_INTERNET_TIMEOUT || errorCode == WSAETIMEDOUT;
}

}  // namespace

void CUpdateRun::OnUpdateFailed(int32_t job, uint32_t errorCode, int32_t status,
                                const std::wstring& text, const std::wstring& description) {
  using download::CDownloader;
  CountFailure(errorCode, status);
  UINT_PTR timer = kTimerLicense;
  if (job == CDownloader::eJob_License) {
    if (!Maintenance(status)) Log(L"net error License");
  } else {
    const std::string name = job == CDownloader::eJob_UpdateXml
                                 ? update::kManifestFileName
                                 : (queue_.empty() ? std::string() : queue_.front().name);
    context_.LogBlank();
    Log(NetErrorLogText(core::Utf8ToWide(name), errorCode, description, status));
    context_.LogBlank();
    timer = job == CDownloader::eJob_UpdateXml ? kTimerManifest : kTimerFile;
  }
  lastErrorText_ = text;
  ::SetTimer(n_.view->Window(), timer, kRetryTimerMs, nullptr);
}

// A failure the update run finds itself, told as the downloader's would be.
void CUpdateRun::FailRequest(int32_t job, uint32_t errorCode, const std::string& answer) {
  const std::wstring description = WinInetDescription(errorCode);
  OnUpdateFailed(job, errorCode, 0, ComposeDownloadFailure(job, errorCode, 0, answer, description),
                 description);
}

// A server that is down for maintenance or does not answer in time is not
// asked again.
void CUpdateRun::CountFailure(uint32_t errorCode, int32_t status) {
  if (status == 503 || TimedOut(errorCode)) attempts_ = kGivenUp;
  else ++attempts_;
}

void CUpdateRun::ReportUnexpectedAnswer() {
  ++attempts_;
  if (!queue_.empty()) {
    context_.LogBlank();
    Log(L"Server answer is unexpected: " + core::Utf8ToWide(queue_.front().name));
    context_.LogBlank();
    lastErrorText_ = skin::GetString(skin::kStrUnexpectedAnswer);
  }
  ::SetTimer(n_.view->Window(), kTimerFile, kRetryTimerMs, nullptr);
}

// "Attempt #n" where the page tells what the launcher is doing.
void CUpdateRun::ShowAttempt() {
  if (attempts_ <= 0) return;
  int control = skin::kCtlFirstPageInfo;
  if (context_.SinglePage()) control = skin::kCtlSingleInstallTextProgressInfo;
  else if (n_.view->CurrentPage() == skin::kStepDownload) control = skin::kCtlDownloadInfo;
  n_.view->SetControlText(control,
                          skin::FormatString(skin::kStrAttempt, static_cast<int>(attempts_)));
}

bool CUpdateRun::RetryLicense() {
  if (attempts_ > kMostRetries) {
    Log(L"attempts run out");
    return false;
  }
  Log(L"continue downloading license attempt #" + std::to_wstring(attempts_));
  if (!n_.requests->RequestLicence()) Log(L"The licence request could not be sent");
  return true;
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

void CUpdateRun::RetryRequest(int kind) {
  attempts_ = 1;
  if (kind == kBoxRetryLicence) RetryLicense();
  else if (kind == kBoxRetryManifest) RetryManifest();
  else if (kind == kBoxRetryFile) RetryFile();
}

// The request gave up: other servers take it, or the retry box.
void CUpdateRun::GiveUp(int kind) { n_.changes->OnGaveUp(kind, lastErrorText_); }

void CUpdateRun::OnRetryTimer(UINT_PTR id) {
  if (id == kTimerLicense && !RetryLicense()) GiveUp(kBoxRetryLicence);
  if (id == kTimerManifest && !RetryManifest()) GiveUp(kBoxRetryManifest);
  if (id == kTimerFile && !RetryFile()) GiveUp(kBoxRetryFile);
}

void CUpdateRun::ResumeDownload() {
  RestartRate();
  Log(L"Resume download: not available in this build");
}

}  // namespace logic
