// The resource owner: moving, resetting, handing out, and the caller's
// error code kept across a release.
#include "core/handle.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <utility>

namespace {

// A resource kind whose releases are counted and which sets an error of
// its own, as a failing release call would.
int g_released = 0;
// Close both counts the release and overwrites the thread's last error with ERROR_INVALID_HANDLE,
// so the last-error test can tell whether the owner puts the caller's error back; Invalid gives
// -1, which a default-built owner holds.
struct CountedTraits {
  using Type = int;
  static Type Invalid() { return -1; }
  static void Close(Type) {
    ++g_released;
    ::SetLastError(ERROR_INVALID_HANDLE);
  }
};
using CCounted = core::CScopedT<CountedTraits>;

class Owner : public ::testing::Test {
 protected:
  // Resets the counter before each test, so each test sees only its own releases and not those of
  // earlier tests.
  void SetUp() override { g_released = 0; }
};

TEST_F(Owner, MoveHandsTheResourceOverAndReleasesOnce) {
  {
    CCounted first(7);
    CCounted second(std::move(first));
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(7, second.Get());
    CCounted third(8);
    third = std::move(second);  // 8 is released, 7 moves in
    // Only the 8 that third held was released; the 7 moved out of second was not.
    EXPECT_EQ(1, g_released);
    EXPECT_EQ(7, third.Get());
    third = std::move(third);  // a move onto itself keeps the resource
    EXPECT_EQ(7, third.Get());
    EXPECT_EQ(1, g_released);
  }
  // Leaving the scope releases only the 7 in third, for a total of 2, so the moved-from first and
  // second release nothing.
  EXPECT_EQ(2, g_released);
}

TEST_F(Owner, ResetToTheHeldValueKeepsIt) {
  CCounted owner(5);
  // Resetting to the value already held must not close it, or the owner would keep a resource that
  // was already released.
  owner.Reset(5);
  EXPECT_EQ(0, g_released);
  EXPECT_EQ(5, owner.Get());
  owner.Reset(6);
  EXPECT_EQ(1, g_released);
  // Reset with no argument releases 6 and leaves the Invalid value.
  owner.Reset();
  EXPECT_EQ(2, g_released);
  EXPECT_FALSE(owner.IsValid());
}

TEST_F(Owner, ReleaseHandsOutWithoutClosing) {
  int value = 0;
  {
    CCounted owner(9);
    // Release returns 9 and empties the owner, so its destructor at the end of the scope releases
    // nothing.
    value = owner.Release();
    EXPECT_FALSE(owner.IsValid());
  }
  EXPECT_EQ(9, value);
  EXPECT_EQ(0, g_released);
}

TEST_F(Owner, NeitherInvalidNorNullIsReleased) {
  { CCounted invalid; }
  { CCounted null(0); }
  // The owner passes neither -1 (Invalid) nor 0 to Close, so the count stays 0.
  EXPECT_EQ(0, g_released);
}

TEST_F(Owner, ClosingKeepsTheCallersLastError) {
  CCounted owner(3);
  ::SetLastError(ERROR_FILE_NOT_FOUND);
  // The traits' Close sets ERROR_INVALID_HANDLE, yet the check below still finds
  // ERROR_FILE_NOT_FOUND.
  owner.Close();
  EXPECT_EQ(1, g_released);
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), ::GetLastError());
}

// Real kinds: a kernel handle and a file handle close, and the caller's
// error survives CloseHandle.
TEST(OwnerKinds, KernelAndFileHandlesAreClosed) {
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(nullptr, event);
  HANDLE copy = nullptr;
  // The duplicate keeps the event object alive under a second handle, so closing event can be
  // checked while other still works.
  ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), event, ::GetCurrentProcess(), &copy, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
  core::CScopedHandle other(copy);
  {
    core::CScopedHandle owner(event);
    ::SetLastError(ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), ::GetLastError());
  DWORD flags = 0;
  EXPECT_FALSE(::GetHandleInformation(event, &flags));  // closed
  EXPECT_TRUE(::GetHandleInformation(other.Get(), &flags));

  // INVALID_HANDLE_VALUE counts as empty for a file handle.
  core::CScopedFileHandle none(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(none.IsValid());
}

TEST(OwnerKinds, SelectionIsUndoneAndGdiObjectsDeleted) {
  core::CScopedCreatedDC dc(::CreateCompatibleDC(nullptr));
  ASSERT_TRUE(dc.IsValid());
  core::CScopedBrush brush(::CreateSolidBrush(RGB(1, 2, 3)));
  ASSERT_TRUE(brush.IsValid());
  // The brush the DC held before the selection, kept so its return can be checked.
  const HGDIOBJ before = ::GetCurrentObject(dc.Get(), OBJ_BRUSH);
  {
    core::CScopedSelectObject selected(dc.Get(), brush.Get());
    EXPECT_TRUE(selected.IsValid());
    EXPECT_EQ(brush.Get(), ::GetCurrentObject(dc.Get(), OBJ_BRUSH));
  }
  EXPECT_EQ(before, ::GetCurrentObject(dc.Get(), OBJ_BRUSH));
  HBRUSH raw = brush.Get();
  // Close runs after the selection was undone, and GetObjectType gives 0 once the brush is
  // deleted.
  brush.Close();
  EXPECT_EQ(0, ::GetObjectType(raw));  // deleted
}

TEST(OwnerKinds, ProcessInformationClosesBothHandles) {
  PROCESS_INFORMATION info = {};
  // Duplicating the process and thread pseudo-handles gives real handles that the owner can close.
  ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(),
                                &info.hProcess, 0, FALSE, DUPLICATE_SAME_ACCESS));
  ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                                &info.hThread, 0, FALSE, DUPLICATE_SAME_ACCESS));
  HANDLE process = nullptr;
  {
    core::CScopedProcessInformation owner(info);
    // ReleaseProcess hands out the process handle; the check below shows the thread handle is
    // already closed while the owner is still in scope.
    process = owner.ReleaseProcess();
    DWORD flags = 0;
    EXPECT_FALSE(::GetHandleInformation(info.hThread, &flags));  // the thread handle went
  }
  // kept takes over the handed-out process handle, so it is still closed when the test ends.
  core::CScopedHandle kept(process);
  DWORD flags = 0;
  EXPECT_TRUE(::GetHandleInformation(kept.Get(), &flags));
}

}  // namespace
