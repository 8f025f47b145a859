#include "core/window_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

const UINT kAdd = WM_APP + 1;
const UINT kUnhandled = WM_APP + 2;
const UINT kHang = WM_APP + 3;
const UINT kCarry = WM_APP + 4;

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
  explicit TestWindowThread(bool failInit = false) : CWindowThread("test window"), failInit_(failInit) {
    AddHandler(kAdd, this, [](void* self, WPARAM w, LPARAM l) -> LRESULT {
      static_cast<TestWindowThread*>(self)->calls++;
      return static_cast<LRESULT>(w + l);
    });
    // A body that never looks at a stop flag: it hangs until killed.
    AddHandler(kHang, this, [](void* self, WPARAM, LPARAM) -> LRESULT {
      static_cast<TestWindowThread*>(self)->hanging = true;
      for (;;) ::Sleep(1000);
    });
    AddHandler(kCarry, this, [](void* self, WPARAM, LPARAM l) -> LRESULT {
      static_cast<TestWindowThread*>(self)->TakeOwned<Carried>(l);
      return 0;
    });
  }
  bool OnInit() override {
    if (failInit_) return false;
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

 private:
  bool failInit_;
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
  TestWindowThread thread(true);
  EXPECT_FALSE(thread.Start(5000));
  EXPECT_FALSE(thread.Running());
  EXPECT_TRUE(thread.Stop(5000));
}

TEST(WindowThread, StopThatMustKillResetsTheState) {
  TestWindowThread thread;
  ASSERT_TRUE(thread.Start(5000));
  // No quit posted: the loop keeps running, so a zero limit kills it.
  EXPECT_FALSE(thread.Stop(0));
  EXPECT_FALSE(thread.Running());
  EXPECT_FALSE(thread.lastExitNormal);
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

// The worker hangs in a handler and ignores every request to end; the
// objects queued behind it are freed by the stopping thread after the
// kill, without touching the dead thread's window.
TEST(WindowThread, ATerminatedWorkerLeaksNoQueuedObject) {
  TestWindowThread thread;
  ASSERT_TRUE(thread.Start(5000));
  const HWND window = thread.Window();
  ASSERT_TRUE(::PostMessageW(window, kHang, 0, 0));
  const DWORD start = ::GetTickCount();
  while (!thread.hanging && ::GetTickCount() - start < 5000) ::Sleep(10);
  ASSERT_TRUE(thread.hanging);
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(thread.PostOwned(kCarry, 0, std::make_unique<Carried>()));
  EXPECT_EQ(10, g_live);
  thread.PostQuit();

  EXPECT_FALSE(thread.Stop(200));
  EXPECT_EQ(0, g_live);
  EXPECT_EQ(0u, thread.PostedObjects());
  EXPECT_FALSE(thread.Running());
  EXPECT_EQ(nullptr, thread.Window());
  EXPECT_EQ(0, thread.exits);  // the exit work of the thread never ran elsewhere
  // Posting to a stopped worker fails and frees the object at once.
  EXPECT_FALSE(thread.PostOwned(kCarry, 0, std::make_unique<Carried>()));
  EXPECT_EQ(0, g_live);
}

}  // namespace
