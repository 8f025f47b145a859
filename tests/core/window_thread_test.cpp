#include "core/window_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

const UINT kAdd = WM_APP + 1;
const UINT kUnhandled = WM_APP + 2;
const UINT kHang = WM_APP + 3;
const UINT kCarry = WM_APP + 4;
// How long a test waits for what it released; only a broken build comes
// near it.
const DWORD kTestLimitMs = 20000;

// Counts the live objects of its kind.
std::atomic<int> g_live{0};
struct Carried {
  Carried() { ++g_live; }
  ~Carried() { --g_live; }
};

// A message window thread as the transport makes one: its own class, a
// message-only window, then the base step.
class TestWindowThread : public core::CWindowThread {
 public:
  // How OnInit goes: at once, failing, or once Release is called.
  enum class Init { kAtOnce, kFails, kAfterRelease };

  explicit TestWindowThread(Init init = Init::kAtOnce)
      : CWindowThread("test window"),
        release_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        init_(init) {
    AddHandler(kAdd, this, [](void* self, WPARAM w, LPARAM l) -> LRESULT {
      static_cast<TestWindowThread*>(self)->calls++;
      return static_cast<LRESULT>(w + l);
    });
    // A handler that never looks at a stop flag: it hangs until released.
    AddHandler(kHang, this, [](void* self, WPARAM, LPARAM) -> LRESULT {
      auto* thread = static_cast<TestWindowThread*>(self);
      thread->hanging = true;
      ::WaitForSingleObject(thread->release_.Get(), kTestLimitMs);
      return 0;
    });
    AddHandler(kCarry, this, [](void* self, WPARAM, LPARAM l) -> LRESULT {
      static_cast<TestWindowThread*>(self)->TakeOwned<Carried>(l);
      return 0;
    });
  }
  bool OnInit() override {
    if (init_ == Init::kFails) return false;
    if (init_ == Init::kAfterRelease) ::WaitForSingleObject(release_.Get(), kTestLimitMs);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &CWindowThread::WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LauncherTestWindowThread";
    ::RegisterClassW(&wc);
    window_ = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                wc.hInstance, nullptr);
    return CWindowThread::OnInit();
  }
  void OnExit(bool normal) override {
    exits++;
    lastExitNormal = normal;
    if (window_) ::DestroyWindow(window_);
    window_ = nullptr;
    CWindowThread::OnExit(normal);
  }
  std::atomic<int> calls{0}, exits{0};
  std::atomic<bool> hanging{false};
  std::atomic<bool> lastExitNormal{false};
  void Release() { ::SetEvent(release_.Get()); }

 private:
  core::CScopedHandle release_;
  Init init_;
};

TEST(WindowThread, StartsDispatchesAndStops) {
  TestWindowThread thread;
  ASSERT_TRUE(thread.Start(5000));
  ASSERT_TRUE(thread.Running());
  EXPECT_FALSE(thread.Start(5000));  // already running
  HWND window = thread.Window();
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(5, ::SendMessageW(window, kAdd, 2, 3));
  EXPECT_EQ(0, ::SendMessageW(window, kUnhandled, 2, 3));  // DefWindowProc
  EXPECT_EQ(1, thread.calls);

  LRESULT result = -1;
  EXPECT_TRUE(thread.OnMessage(kAdd, 4, 4, &result));
  EXPECT_EQ(8, result);
  EXPECT_FALSE(thread.OnMessage(kUnhandled, 0, 0, &result));

  thread.PostQuit();
  EXPECT_TRUE(thread.Stop(5000));
  EXPECT_FALSE(thread.Running());
  EXPECT_EQ(1, thread.exits);
  EXPECT_TRUE(thread.lastExitNormal);
  EXPECT_EQ(nullptr, thread.Handle());
}

TEST(WindowThread, FailedInitSignalsReadyAndStartFails) {
  TestWindowThread thread(TestWindowThread::Init::kFails);
  EXPECT_FALSE(thread.Start(5000));
  EXPECT_FALSE(thread.Running());
  EXPECT_TRUE(thread.Stop(5000));
}

TEST(WindowThread, StopEndsTheLoopWithoutAQuitOfTheOwner) {
  TestWindowThread thread;
  ASSERT_TRUE(thread.Start(5000));
  EXPECT_TRUE(thread.Stop(kTestLimitMs));
  EXPECT_FALSE(thread.Running());
  EXPECT_EQ(1, thread.exits);
  EXPECT_TRUE(thread.lastExitNormal);
}

// Start gives up on a slow OnInit; the thread then ends as soon as OnInit
// returns, without running its loop.
TEST(WindowThread, AStartThatGaveUpEndsTheThreadOnceItIsReady) {
  TestWindowThread thread(TestWindowThread::Init::kAfterRelease);
  EXPECT_FALSE(thread.Start(0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), ::GetLastError());
  EXPECT_FALSE(thread.Start(0));  // the first thread still runs
  thread.Release();
  EXPECT_TRUE(thread.Stop(kTestLimitMs));
  EXPECT_EQ(1, thread.exits);
  EXPECT_FALSE(thread.lastExitNormal);
  EXPECT_FALSE(thread.Running());
}

TEST(WindowThread, HandledObjectsAreTakenAndFreed) {
  TestWindowThread thread;
  ASSERT_TRUE(thread.Start(5000));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(thread.PostOwned(kCarry, 0, std::make_unique<Carried>()));
  thread.PostQuit();
  EXPECT_TRUE(thread.Stop(5000));
  EXPECT_EQ(0, g_live);
  EXPECT_EQ(0u, thread.PostedObjects());
}

// The worker hangs in a handler and ignores the stop: it is left alone,
// with its window and the objects queued behind the handler; once it comes
// back it handles them and ends its loop as usual.
TEST(WindowThread, AWorkerPastItsLimitKeepsItsQueueAndEndsOnItsOwn) {
  TestWindowThread thread;
  ASSERT_TRUE(thread.Start(5000));
  const HWND window = thread.Window();
  ASSERT_TRUE(::PostMessageW(window, kHang, 0, 0));
  const DWORD start = ::GetTickCount();
  while (!thread.hanging && ::GetTickCount() - start < kTestLimitMs) ::Sleep(10);
  ASSERT_TRUE(thread.hanging);
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(thread.PostOwned(kCarry, 0, std::make_unique<Carried>()));

  EXPECT_FALSE(thread.Stop(0));
  EXPECT_EQ(10, g_live);  // nothing freed under the running thread
  EXPECT_TRUE(thread.Running());
  EXPECT_EQ(window, thread.Window());
  EXPECT_EQ(0, thread.exits);

  thread.Release();
  EXPECT_TRUE(thread.Stop(kTestLimitMs));
  EXPECT_EQ(0, g_live);
  EXPECT_EQ(0u, thread.PostedObjects());
  EXPECT_FALSE(thread.Running());
  EXPECT_EQ(1, thread.exits);
  // Posting to a stopped worker fails and frees the object at once.
  EXPECT_FALSE(thread.PostOwned(kCarry, 0, std::make_unique<Carried>()));
  EXPECT_EQ(0, g_live);
}

}  // namespace
