/*
 * Provides the shared harness for the downloader tests. RecordingNotify logs each callback by
 * name, collapsing runs of progress and block calls, and sets finished once a job reports data or
 * a failure. DownloaderFixture opens a log and a transport session, then creates a message-only
 * window whose procedure passes download progress and completion messages to the current
 * downloader. NewDownloader swaps in a fresh downloader wired to that window, and WaitFinished
 * pumps the thread's messages until the notify is finished.
 */
#include "download/downloader_fixture.h"

#include <algorithm>

#include "core/crc32.h"
#include "core/handle.h"
#include "core/messages.h"
#include "net/request_httx.h"

namespace test {
namespace {

const wchar_t kWindowClass[] = L"DownloaderTestWindow";
// A guard against a hang, not a time measurement.
const DWORD kGuardMs = 120000;

std::string BufferText(const core::CBuffer& buffer) {
  // The size is passed explicitly, so embedded zero bytes stay in the string.
  return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

}  // namespace

void RecordingNotify::Data(const char* call, const core::CBuffer& response) {
  calls.push_back(call);
  data = BufferText(response);
  finished = true;
}

void RecordingNotify::OnCudData(const core::CBuffer& response) { Data("OnCudData", response); }

void RecordingNotify::OnKbProgress(uint32_t received, uint32_t size) {
  // The first progress report is always listed. After it, calls is never empty, so back() is
  // defined, and a run of progress reports collapses to one entry.
  if (kbProgress.empty() || calls.back() != "OnKbProgress") calls.push_back("OnKbProgress");
  kbProgress.emplace_back(received, size);
}

void RecordingNotify::OnKbData(const core::CBuffer& response) { Data("OnKbData", response); }

void RecordingNotify::OnLicenseData(const core::CBuffer& response) {
  Data("OnLicenseData", response);
}

void RecordingNotify::OnUpdateXmlData(const core::CBuffer& response) {
  Data("OnUpdateXmlData", response);
}

void RecordingNotify::CountPart(const core::CBuffer& bytes) {
  partBytes += bytes.Size();
  // The CRC is chained over every block and part in arrival order, so it matches a CRC of the
  // whole file read front to back.
  partCrc = Crc32Update(bytes.Data(), bytes.Size(), partCrc);
}

void RecordingNotify::OnUpdateBlock(core::CBuffer& block) {
  if (calls.empty() || calls.back() != "OnUpdateBlock") calls.push_back("OnUpdateBlock");
  ++blocks;
  largestBlock = std::max(largestBlock, block.Size());
  CountPart(block);
  // Blocks collect in rangeData until OnUpdatePart joins them with the final bytes and clears them
  // for the next range.
  if (keepBytes) rangeData += BufferText(block);
}

void RecordingNotify::OnUpdatePart(const core::CBuffer& response, bool failed) {
  calls.push_back(failed ? "OnUpdatePart failed" : "OnUpdatePart");
  CountPart(response);
  if (keepBytes) data = rangeData + BufferText(response);
  rangeData.clear();
  // For a failed part, finished is left to the OnDownloadFailed that follows, so both calls are
  // recorded before WaitFinished returns.
  if (!failed) finished = true;
}

void RecordingNotify::OnUpdateProgress(uint32_t bytes, int flag) {
  if (calls.empty() || calls.back() != "OnUpdateProgress") calls.push_back("OnUpdateProgress");
  EXPECT_EQ(1, flag);
  progressBytes += bytes;
}

void RecordingNotify::OnJob6Done() {
  calls.push_back("OnJob6Done");
  finished = true;
}

void RecordingNotify::OnDownloadFailed(int32_t job, uint32_t errorCode, int32_t status,
                                       const std::string& answer) {
  calls.push_back("OnDownloadFailed");
  failures.push_back({job, errorCode, status, answer});
  finished = true;
}

LRESULT CALLBACK DownloaderFixture::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  // The user data stays zero until SetUp stores the fixture, and downloader_ is null while it is
  // being replaced; messages arriving then go to DefWindowProcW.
  auto* self = reinterpret_cast<DownloaderFixture*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && self->downloader_) {
    if (message == core::eWindowsMessage_DownloadProgress) {
      self->downloader_->EvaluateProgress(wParam, lParam);
      return 0;
    }
    if (message == core::eWindowsMessage_DownloadComplete) {
      self->downloader_->EvaluateRequest(lParam);
      return 0;
    }
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void DownloaderFixture::SetUp() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kWindowClass;
  ::RegisterClassW(&windowClass);  // fails harmlessly when registered
  // HWND_MESSAGE makes a window that is never shown and only receives posted or sent messages.
  window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
  ASSERT_NE(nullptr, window_);
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ASSERT_TRUE(log_.Open((folder_ / L"launcher.log").c_str()));
  log_.SetFlushEachWrite(true);
  log_.SetUtf8(true);
  transport_.reset(new NetEx::CNetTransport(::GetModuleHandleW(nullptr)));
  ASSERT_TRUE(transport_->Start(5000));
  NetEx::NetOpenParams params;
  params.agent = "DownloaderTest";
  params.accessType = INTERNET_OPEN_TYPE_DIRECT;
  ASSERT_TRUE(transport_->Open(params));
}

void DownloaderFixture::NewDownloader(const std::string& serverUrl) {
  if (downloader_) {
    EXPECT_TRUE(downloader_->Detach(5000));
  }
  downloader_.reset();
  // Messages of the previous downloader's requests are dropped (their
  // objects went with it).
  MSG message;
  // Only messages for window_ are discarded, so no completion carrying the old downloader's
  // request reaches the new one.
  while (::PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) {
  }
  // The notify is reset only after the old downloader is gone, so no late callback writes into the
  // fresh record.
  notify_ = RecordingNotify();
  downloader_.reset(new download::CDownloader());
  downloader_->SetTransport(transport_.get());
  downloader_->SetName("CLogic thread");
  downloader_->SetNotify(&notify_);
  downloader_->SetLog(&log_);
  downloader_->SetWindow(window_);
  downloader_->SetServerUrl(serverUrl);
}

void DownloaderFixture::TearDown() {
  // A downloader that does not detach in time is unhooked from the transport before the transport
  // is stopped and destroyed.
  if (downloader_ && !downloader_->Detach(5000)) downloader_->SetTransport(nullptr);
  if (transport_) {
    transport_->PostQuit();
    transport_->Stop(5000);
  }
  downloader_.reset();
  transport_.reset();
  if (window_) ::DestroyWindow(window_);
  log_.Close();
}

bool DownloaderFixture::WaitFinished() {
  const ULONGLONG end = ::GetTickCount64() + kGuardMs;
  while (!notify_.finished) {
    if (::GetTickCount64() > end) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  }
  // Messages that came with the last one (progress) are handled too.
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  return true;
}

std::string DownloaderFixture::LogText() const {
  // The log stays open for writing.
  return ReadSharedFile(folder_ / L"launcher.log");
}

}  // namespace test
