// Objects posted with window messages: taken back by the handler, freed
// when their message is dropped or never handled.
#include "core/posted_object.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>

namespace {

const UINT kCarry = WM_APP + 10;

// Counts the live objects of its kind.
std::atomic<int> g_live{0};
struct Counted {
  explicit Counted(int v) : value(v) { ++g_live; }
  ~Counted() { --g_live; }
  int value;
};
struct Other {
  int unused = 0;
};

// A message-only window of the calling thread, for posting to.
class MessageWindow {
 public:
  MessageWindow()
      : window_(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr)) {}
  ~MessageWindow() {
    if (window_) ::DestroyWindow(window_);
  }
  HWND Get() const { return window_; }

 private:
  HWND window_;
};

LPARAM ReceiveCarried(HWND window) {
  MSG message = {};
  if (!::PeekMessageW(&message, window, kCarry, kCarry, PM_REMOVE)) return -1;
  return message.lParam;
}

TEST(PostedObjects, TheHandlerTakesTheObjectBack) {
  MessageWindow window;
  ASSERT_NE(nullptr, window.Get());
  core::CPostedObjects posted;
  ASSERT_TRUE(posted.PostOwned(window.Get(), kCarry, 0, std::make_unique<Counted>(42)));
  EXPECT_EQ(1u, posted.Count());
  const LPARAM token = ReceiveCarried(window.Get());
  std::unique_ptr<Counted> object = posted.TakeOwned<Counted>(token);
  ASSERT_NE(nullptr, object);
  EXPECT_EQ(42, object->value);
  EXPECT_EQ(0u, posted.Count());
  EXPECT_EQ(nullptr, posted.TakeOwned<Counted>(token));  // taken once only
  object.reset();
  EXPECT_EQ(0, g_live);
}

// With a code the token rides in wParam: the code is read without taking.
TEST(PostedObjects, ACodeTravelsBesideTheObject) {
  MessageWindow window;
  ASSERT_NE(nullptr, window.Get());
  core::CPostedObjects posted;
  ASSERT_TRUE(posted.PostOwnedWithCode(window.Get(), kCarry, 3, std::make_unique<Counted>(7)));
  MSG message = {};
  ASSERT_TRUE(::PeekMessageW(&message, window.Get(), kCarry, kCarry, PM_REMOVE));
  EXPECT_EQ(3, message.lParam);
  std::unique_ptr<Counted> object = posted.TakeOwned<Counted>(static_cast<LPARAM>(message.wParam));
  ASSERT_NE(nullptr, object);
  EXPECT_EQ(7, object->value);
  object.reset();
  // A dropped one goes with the rest.
  ASSERT_TRUE(posted.PostOwnedWithCode(window.Get(), kCarry, 0, std::make_unique<Counted>(8)));
  EXPECT_EQ(1u, posted.FreeAll());
  EXPECT_EQ(0, g_live);
}

TEST(PostedObjects, AFailedPostFreesTheObjectAndKeepsTheError) {
  core::CPostedObjects posted;
  HWND gone = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr);
  ASSERT_TRUE(::DestroyWindow(gone));
  EXPECT_FALSE(posted.PostOwned(gone, kCarry, 0, std::make_unique<Counted>(1)));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), ::GetLastError());
  EXPECT_EQ(0u, posted.Count());
  EXPECT_EQ(0, g_live);
  // No window at all: refused, not posted to this thread's queue.
  EXPECT_FALSE(posted.PostOwned(nullptr, kCarry, 0, std::make_unique<Counted>(2)));
  EXPECT_EQ(0, g_live);
  MSG message = {};
  EXPECT_FALSE(::PeekMessageW(&message, nullptr, kCarry, kCarry, PM_REMOVE));
}

TEST(PostedObjects, UnhandledMessagesAreFreedAndTheirTokensGoStale) {
  MessageWindow window;
  core::CPostedObjects posted;
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(posted.PostOwned(window.Get(), kCarry, 0, std::make_unique<Counted>(i)));
  EXPECT_EQ(5, g_live);
  EXPECT_EQ(5u, posted.FreeAll());
  EXPECT_EQ(0, g_live);
  // A message still in the queue finds nothing, even once newer objects
  // were posted.
  const LPARAM stale = ReceiveCarried(window.Get());
  ASSERT_TRUE(posted.PostOwned(window.Get(), kCarry, 0, std::make_unique<Counted>(9)));
  EXPECT_EQ(nullptr, posted.TakeOwned<Counted>(stale));
  EXPECT_EQ(1, g_live);
  posted.FreeAll();
  while (ReceiveCarried(window.Get()) != -1) {
  }
}

TEST(PostedObjects, AnObjectOfAnotherTypeIsFreedNotHandedOut) {
  MessageWindow window;
  core::CPostedObjects posted;
  ASSERT_TRUE(posted.PostOwned(window.Get(), kCarry, 0, std::make_unique<Counted>(3)));
  EXPECT_EQ(nullptr, posted.TakeOwned<Other>(ReceiveCarried(window.Get())));
  EXPECT_EQ(0, g_live);
  EXPECT_EQ(0u, posted.Count());
}

TEST(PostedObjects, NoObjectTravelsAsZero) {
  MessageWindow window;
  core::CPostedObjects posted;
  ASSERT_TRUE(posted.PostOwned(window.Get(), kCarry, 7, std::unique_ptr<Counted>()));
  EXPECT_EQ(0, ReceiveCarried(window.Get()));
  EXPECT_EQ(nullptr, posted.TakeOwned<Counted>(0));
}

}  // namespace
