#include "skin/form/dialog_thread.h"

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "skin/form/shipped_theme.h"

namespace test {
namespace {

// The message that carries work from the test to the dialog's thread: the
// first of the range the dialog hands to its message callback.
const UINT kRunMessage = skin::kFirstCallbackMessage;
const UINT kRunLimitMs = 10000;
const auto kStartLimit = std::chrono::seconds(30);
const int kBackdropMargin = 20;

// A white window just behind the dialog and larger than it: what shows
// where the dialog's shape leaves the screen to the windows behind it.
HWND ShowBackdrop(HWND dialog) {
  RECT rect;
  ::GetWindowRect(dialog, &rect);
  ::InflateRect(&rect, kBackdropMargin, kBackdropMargin);
  return ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_WHITERECT, rect.left,
                           rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr,
                           nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

DialogThread::DialogThread(const char* theme, int step, int sizeIndex,
                           skin::ISkinFormNotify* notify) {
  thread_ = std::thread([=] { Main(theme, step, sizeIndex, notify); });
  std::unique_lock<std::mutex> lock(lock_);
  if (!ready_.wait_for(lock, kStartLimit, [this] { return started_; }))
    ADD_FAILURE() << "the dialog thread did not start in time";
}

DialogThread::~DialogThread() {
  if (threadId_) ::PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  thread_.join();
}

void DialogThread::Main(const char* theme, int step, int sizeIndex,
                        skin::ISkinFormNotify* notify) {
  test::ShippedTheme shipped;
  skin::CDialog dialog;
  dialog.SetNotify(notify);
  dialog.SetMessageCallback(&OnCallback, nullptr);
  HWND backdrop = nullptr;
  if (shipped.Load(theme) && dialog.CreateEmpty(::GetModuleHandleW(nullptr), shipped.Root()) &&
      dialog.ShowStep(step, sizeIndex)) {
    backdrop = ShowBackdrop(dialog.Window());
    ::ShowWindow(dialog.Window(), SW_SHOWNORMAL);
    ::SetForegroundWindow(dialog.Window());
    ::UpdateWindow(dialog.Window());
    window_ = dialog.Window();
    dialog_ = &dialog;
  }
  MSG message;
  ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
  {
    std::lock_guard<std::mutex> lock(lock_);
    threadId_ = ::GetCurrentThreadId();
    started_ = true;
  }
  ready_.notify_all();
  while (window_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (dialog.PreTranslateMessage(&message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  window_ = nullptr;
  if (backdrop) ::DestroyWindow(backdrop);
}

LRESULT DialogThread::OnCallback(void*, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunMessage) return 0;
  const auto& work = *reinterpret_cast<const std::function<void(skin::CDialog&)>*>(lParam);
  work(*reinterpret_cast<skin::CDialog*>(wParam));
  return 1;
}

// The work travels by a sent message, so it runs on the dialog's thread
// while this one waits. A message that outlives the wait may still run
// later, so its copy of the work is then left to the process's end.
bool DialogThread::Run(const std::function<void(skin::CDialog&)>& work) {
  HWND window = window_;
  if (!window) return false;
  auto copy = std::make_unique<std::function<void(skin::CDialog&)>>(work);
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutW(window, kRunMessage, reinterpret_cast<WPARAM>(dialog_),
                             reinterpret_cast<LPARAM>(copy.get()), SMTO_NORMAL, kRunLimitMs,
                             &answer)) {
    ADD_FAILURE() << "the dialog's thread did not run the work in " << kRunLimitMs << " ms";
    copy.release();
    return false;
  }
  return answer == 1;
}

HWND DialogThread::Focus() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  return threadId_ && ::GetGUIThreadInfo(threadId_, &info) ? info.hwndFocus : nullptr;
}

int DialogThread::FocusedId() const {
  HWND focus = Focus();
  return focus ? ::GetDlgCtrlID(focus) : 0;
}

}  // namespace test
