#include "core/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/file.h"
#include "core/handle.h"
#include "core/log/launcher_log.h"
#include "support/temp_folder.h"

namespace {

// How long a test waits for a thread it released; only a broken build
// comes near it.
const DWORD kTestLimitMs = 20000;

core::CScopedHandle NewEvent() { return core::CScopedHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

// Runs until released, whatever the stop signal says.
class BlockingThread : public core::CThread {
 public:
  BlockingThread() : core::CThread("test thread"), release_(NewEvent()) {}
  ~BlockingThread() override { StopForDestruction(); }
  void Run() override {
    started = true;
    ::WaitForSingleObject(release_.Get(), kTestLimitMs);
    finished = true;
  }
  void Release() { ::SetEvent(release_.Get()); }
  std::atomic<bool> started{false}, finished{false};

 private:
  core::CScopedHandle release_;
};

// Writes its file in two halves and ignores the stop signal in between, as
// a worker in the middle of a write does.
class FileWriterThread : public core::CThread {
 public:
  FileWriterThread(const std::wstring& path, const std::string& bytes)
      : core::CThread("file writer"), path_(path), bytes_(bytes), halfway_(NewEvent()), resume_(NewEvent()) {}
  ~FileWriterThread() override { StopForDestruction(); }
  void Run() override {
    core::CFileT<wchar_t> file = core::OpenFile(path_, GENERIC_WRITE, 0, CREATE_ALWAYS);
    const size_t half = bytes_.size() / 2;
    if (!file.IsOpen() || !core::WriteAll(file.Get(), bytes_.data(), half)) return;
    ::SetEvent(halfway_.Get());
    ::WaitForSingleObject(resume_.Get(), kTestLimitMs);
    core::WriteAll(file.Get(), bytes_.data() + half, bytes_.size() - half);
  }
  bool WaitHalfway() { return ::WaitForSingleObject(halfway_.Get(), kTestLimitMs) == WAIT_OBJECT_0; }
  void Resume() { ::SetEvent(resume_.Get()); }

 private:
  std::wstring path_;
  std::string bytes_;
  core::CScopedHandle halfway_, resume_;
};

// Waits for the stop signal and nothing else.
class CooperativeThread : public core::CThread {
 public:
  CooperativeThread() : core::CThread("cooperative") {}
  ~CooperativeThread() override { StopForDestruction(); }
  void Run() override {
    running = true;
    stoppedBySignal = WaitForStop(kTestLimitMs);
  }
  std::atomic<bool> running{false}, stoppedBySignal{false};
};

void CALLBACK ReleaseLater(void* thread, BOOLEAN) { static_cast<BlockingThread*>(thread)->Release(); }

TEST(Thread, StopWithInfiniteWaitsForTheThread) {
  BlockingThread thread;
  ASSERT_TRUE(thread.Start());
  EXPECT_FALSE(thread.Start());  // already running
  while (!thread.started) ::Sleep(1);
  // Release it a little later; Stop must wait rather than give up.
  HANDLE timer = nullptr;
  ::CreateTimerQueueTimer(&timer, nullptr, &ReleaseLater, &thread, 100, 0, WT_EXECUTEONLYONCE);
  EXPECT_TRUE(thread.Stop(INFINITE));
  EXPECT_TRUE(thread.finished);
  EXPECT_EQ(nullptr, thread.Handle());
  ::DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
}

// The thread is in the middle of its file when the limit passes: it is
// not killed, Stop says so, and the file comes out whole.
TEST(Thread, AThreadPastItsStopLimitRunsOnAndFinishesItsFile) {
  test::TempFolder folder;
  core::CLogImplW log;
  log.SetUtf8(true);
  ASSERT_TRUE(log.Open((folder / L"launcher.log").c_str()));
  const std::string bytes(64 << 10, 'w');
  FileWriterThread thread(folder / L"part.bin", bytes);
  thread.SetLog(&log);
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.WaitHalfway());

  EXPECT_FALSE(thread.Stop(0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), ::GetLastError());
  EXPECT_TRUE(thread.StopSignalled());
  ASSERT_NE(nullptr, thread.Handle());  // still its own thread
  DWORD code = 0;
  ASSERT_TRUE(::GetExitCodeThread(thread.Handle(), &code));
  EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), code);
  EXPECT_FALSE(thread.Start());  // one thread at a time
  EXPECT_EQ(static_cast<DWORD>(ERROR_BUSY), ::GetLastError());

  thread.Resume();
  EXPECT_TRUE(thread.Stop(kTestLimitMs));
  EXPECT_EQ(bytes, test::ReadFileBytes(folder / L"part.bin"));
  log.Close();
  EXPECT_NE(std::string::npos, test::ReadFileBytes(folder / L"launcher.log")
                                   .find("Thread \"file writer\" did not end within 0 ms"));
}

TEST(Thread, ACooperativeThreadStopsWithinTheLimit) {
  CooperativeThread thread;
  ASSERT_TRUE(thread.Start());
  EXPECT_TRUE(thread.Stop(kTestLimitMs));
  EXPECT_TRUE(thread.stoppedBySignal);
  EXPECT_EQ(nullptr, thread.Handle());
  // A new start clears the signal of the last stop.
  ASSERT_TRUE(thread.Start());
  while (!thread.running) ::Sleep(1);
  EXPECT_FALSE(thread.StopSignalled());
  EXPECT_TRUE(thread.Stop(kTestLimitMs));
}

TEST(Thread, AThreadThatEndedIsStartedAgainWithoutAStop) {
  BlockingThread thread;
  thread.Release();
  ASSERT_TRUE(thread.Start());
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread.Handle(), kTestLimitMs));
  EXPECT_TRUE(thread.Start());
  EXPECT_TRUE(thread.Stop(kTestLimitMs));
  EXPECT_TRUE(thread.Stop(0));  // nothing held any more
}

// An object that must go while its thread still runs would be freed under
// that thread: the process ends instead, with a line in the log.
TEST(ThreadDeathTest, AnObjectGoingUnderItsRunningThreadEndsTheProcess) {
  // The statement runs in a new process, which makes folders of its own:
  // the log gets a name both know.
  wchar_t temp[MAX_PATH] = {};
  ASSERT_NE(0u, ::GetTempPathW(MAX_PATH, temp));
  const std::wstring logPath = std::wstring(temp) + L"launcher-thread-death-test.log";
  ::DeleteFileW(logPath.c_str());
  EXPECT_EXIT(
      {
        core::CLogImplW log;
        log.SetUtf8(true);
        log.Open(logPath.c_str());
        BlockingThread thread;  // never released
        thread.SetLog(&log);
        thread.Start();
      },
      ::testing::ExitedWithCode(core::CThread::kAbandonedThreadExitCode), "");
  EXPECT_NE(std::string::npos, test::ReadFileBytes(logPath).find(
                                   "Thread \"test thread\" still runs while its object goes"));
  ::DeleteFileW(logPath.c_str());
}

TEST(Thread, EntryRefusesANullObject) {
  EXPECT_EQ(1u, core::CThread::ThreadEntry(nullptr));
}

}  // namespace
