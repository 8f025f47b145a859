/*
 * Drives the launcher's assistant from a test. A hidden window receives the assistant's init and
 * work-result messages through logic::CAssistantClient, and a message pump delivers them. Start
 * clears what was recorded, has the client start the assistant from Launcher.exe with that window
 * as the target, and opens the process. Finish pumps until a final result arrives, then waits for
 * the process to end. TMP and TEMP point at the test's folder for the object's lifetime.
 */
#include "assistant/assistant_run.h"

#include "core/messages.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace test {

namespace {

const wchar_t kWindowClass[] = L"AssistantOperationsTestWindow";

void RegisterWindowClass(WNDPROC procedure) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = kWindowClass;
  ::RegisterClassW(&wc);
}

}  // namespace

CAssistantRun::CAssistantRun(const std::wstring& tempFolder)
    : temp_(tempFolder) {
  ::SetEnvironmentVariableW(L"TMP", temp_.c_str());
  ::SetEnvironmentVariableW(L"TEMP", temp_.c_str());
  RegisterWindowClass(&CAssistantRun::WindowProc);
  window_ = ::CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, this);
}

CAssistantRun::~CAssistantRun() {
  if (process_.IsValid()) ::WaitForSingleObject(process_.Get(), kAnswerMs);
  if (window_) ::DestroyWindow(window_);
  ::SetEnvironmentVariableW(L"TMP", nullptr);
  ::SetEnvironmentVariableW(L"TEMP", nullptr);
}

LRESULT CALLBACK CAssistantRun::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  // The object pointer is stored on WM_NCCREATE. Messages that come before it find no object and
  // take the default path.
  if (message == WM_NCCREATE)
    ::SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(
                            reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* self = reinterpret_cast<CAssistantRun*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && (message == core::eWindowsMessage_LauncherAssistantInitResult ||
               message == core::eWindowsMessage_LauncherAssistantWorkResult)) {
    self->OnMessage(message, wParam, lParam);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void CAssistantRun::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == core::eWindowsMessage_LauncherAssistantInitResult) {
    client_.OnInitResult(wParam, lParam, inputs);
    return;
  }
  const logic::CAssistantClient::WorkResult result = client_.OnWorkResult(wParam, lParam);
  // A progress report carries its percent in the error field and is kept apart. Only a final
  // result is stored and counted, and Finish waits for that count.
  if (result.progress) {
    progress_.push_back(static_cast<int>(result.error));
    return;
  }
  result_ = result;
  ++resultCount_;
}

bool CAssistantRun::Start(uint32_t command) {
  result_ = {};
  resultCount_ = 0;
  progress_.clear();
  client_.ForgetCopy();
  if (!window_ || client_.RunAssistant(command, window_, LAUNCHER_EXE_PATH) !=
                      logic::CAssistantClient::RunResult::Started)
    return false;
  copyPath_ = client_.CopyPath();
  // SYNCHRONIZE is enough to wait on the process for its exit, in Finish and in the destructor.
  process_.Reset(::OpenProcess(SYNCHRONIZE, FALSE, client_.ProcessId()));
  return process_.IsValid();
}

bool CAssistantRun::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeoutMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  return true;
}

bool CAssistantRun::Finish(DWORD timeoutMs) {
  // Results arrive as window messages, so they are delivered only while this thread pumps. The
  // process wait then gets a fresh timeout of its own.
  if (!PumpUntil([this] { return resultCount_ > 0; }, timeoutMs)) return false;
  const bool ended = ::WaitForSingleObject(process_.Get(), timeoutMs) == WAIT_OBJECT_0;
  process_.Close();
  return ended;
}

bool CAssistantRun::Run(uint32_t command, DWORD timeoutMs) {
  return Start(command) && Finish(timeoutMs);
}

std::string CAssistantRun::AssistantLog() const { return ReadFileBytes(copyPath_ + L".log"); }

}  // namespace test
