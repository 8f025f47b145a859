/*
 * Tests how CUnpackerThread builds part files from download blocks and unpacks them. Blocks are
 * held in memory until a size bound or a time bound sends them to disk. Once a part is marked
 * complete it is queued as a file or package task. Prepare, RequestFinish and Start run the queue,
 * and the thread posts progress (package bytes done) and a result to a message-only window. The
 * result is 0 on success, 1 for a failed package (unsafe name, bad CRC) and 2 for a locked file
 * with different bytes.
 */
#include "update/unpacker/unpacker_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/crc32.h"
#include "core/file.h"
#include "core/messages.h"
#include "core/text.h"
#include "support/temp_folder.h"
#include "update/archive/fixture.h"

namespace {

using update::CUnpackerThread;

// A ZIP archive of stored entries.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // Local headers and central records are built side by side. The end record then needs only their
  // sizes, because the directory directly follows the local part.
  std::string local, central;
  auto put = [](std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  };
  for (const auto& entry : entries) {
    // An empty entry, such as the folder "data/", gets CRC 0.
    uint32_t crc = entry.second.empty() ? 0 : Crc32(entry.second.data(), entry.second.size());
    uint32_t size = static_cast<uint32_t>(entry.second.size());
    // Where this entry's local header starts; its central record points back here.
    uint32_t offset = static_cast<uint32_t>(local.size());
    put(local, 0x04034B50, 4);
    put(local, 20, 2), put(local, 0, 2), put(local, 0, 2), put(local, 0, 4);
    // Compressed and uncompressed sizes are the same because the bytes are stored as they are.
    put(local, crc, 4), put(local, size, 4), put(local, size, 4);
    put(local, static_cast<uint32_t>(entry.first.size()), 2), put(local, 0, 2);
    local += entry.first + entry.second;
    put(central, 0x02014B50, 4);
    put(central, 20, 2), put(central, 20, 2), put(central, 0, 2), put(central, 0, 2);
    put(central, 0, 4), put(central, crc, 4), put(central, size, 4), put(central, size, 4);
    put(central, static_cast<uint32_t>(entry.first.size()), 2);
    put(central, 0, 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 2);
    put(central, 0, 4), put(central, offset, 4);
    central += entry.first;
  }
  std::string zip = local + central;
  // After the signature come four zero bytes, the entry count twice, the directory's size and its
  // offset (local.size()), and a zero comment length.
  put(zip, 0x06054B50, 4), put(zip, 0, 4);
  put(zip, static_cast<uint32_t>(entries.size()), 2), put(zip, static_cast<uint32_t>(entries.size()), 2);
  put(zip, static_cast<uint32_t>(central.size()), 4), put(zip, static_cast<uint32_t>(local.size()), 4);
  put(zip, 0, 2);
  return zip;
}

// An installation folder, a part-file folder, a window that receives the
// unpacker's messages and the unpacker itself.
class Unpacker : public ::testing::Test {
 protected:
  void SetUp() override {
    install = root / L"install";
    ASSERT_TRUE(test::MakeFolder(install));
    ASSERT_TRUE(test::MakeFolder(root / L"tmp"));
    window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(window, nullptr);
  }
  // The unpacker is destroyed first, so the window it posts to outlives it.
  void TearDown() override {
    unpacker.reset();
    DestroyWindow(window);
  }

  // Gives the bytes to the unpacker as one complete download.
  std::wstring Download(const std::wstring& name, const std::string& bytes) {
    std::wstring part = root / (L"tmp\\" + name);
    EXPECT_TRUE(unpacker->AddFilePart(part, bytes.data(), static_cast<uint32_t>(bytes.size())));
    unpacker->MarkComplete(part);
    return part;
  }

  // Runs the queued tasks; the lParam of the result message (-1: none came).
  LPARAM Finish(bool taskMode = false) {
    // The last argument, true, lets tasks added later wake the thread; the
    // RequestFinishWithoutWakeOnAdd test passes false.
    unpacker->Prepare(window, install, taskMode, true);
    return Wait();
  }
  // Start runs only when there is no thread yet, so a second Wait after Finish reuses the running
  // unpacker. Only messages for this window are removed, and progress is stored with its post
  // time.
  LPARAM Wait() {
    unpacker->RequestFinish();
    if (!unpacker->Handle()) {
      EXPECT_TRUE(unpacker->Start());
    }
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 30000) {
      MSG msg;
      while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
        if (msg.message == core::eWindowsMessage_UnpackProgress) {
          lastProgress = msg.lParam;
          progress.push_back({msg.time, msg.lParam});
        }
        if (msg.message == core::eWindowsMessage_UnpackThreadResult) return msg.lParam;
      }
      Sleep(5);
    }
    return -1;
  }

  test::TempFolder root;
  std::wstring install;
  HWND window = nullptr;
  LPARAM lastProgress = -1;
  // Every progress message: the time it was posted and its value.
  std::vector<std::pair<DWORD, LPARAM>> progress;
  std::unique_ptr<CUnpackerThread> unpacker = std::make_unique<CUnpackerThread>();
};

TEST_F(Unpacker, PartFileResumesAfterInterruption) {
  std::wstring part = root / L"tmp\\1234_13.part";
  ASSERT_TRUE(unpacker->AddFilePart(part, "hello ", 6));
  ASSERT_TRUE(unpacker->AddFilePart(part, "world", 5));
  // The 6 + 5 bytes are still pending; destroying the unpacker writes them out.
  EXPECT_FALSE(core::FileExists(part));  // small blocks stay in memory
  unpacker.reset();                       // the launcher closes
  EXPECT_EQ(test::ReadFileBytes(part), "hello world");

  unpacker = std::make_unique<CUnpackerThread>();
  uint32_t crc = 0, size = 0;
  // A new unpacker knows the part only once a block is added, and then counts the 11 bytes already
  // on disk: 11 + 2 = 13.
  EXPECT_FALSE(unpacker->GetPartInfo(part, &crc, &size));
  ASSERT_TRUE(unpacker->AddFilePart(part, "!!", 2));
  ASSERT_TRUE(unpacker->GetPartInfo(part, &crc, &size));
  EXPECT_EQ(size, 13u);
  EXPECT_EQ(crc, Crc32("hello world!!", 13));

  // Past the bound the pending blocks go to the part file at once.
  std::string big(CUnpackerThread::kPendingLimit + 1, 'b');
  // One byte over kPendingLimit makes this call write everything pending.
  ASSERT_TRUE(unpacker->AddFilePart(part, big.data(), static_cast<uint32_t>(big.size())));
  EXPECT_EQ(test::ReadFileBytes(part), "hello world!!" + big);
  // Nothing is pending now, so the size stays 13 + big.size().
  unpacker->FlushParts();
  EXPECT_EQ(test::ReadFileBytes(part).size(), 13 + big.size());

  // A slow download reaches the part file within a few seconds too.
  ASSERT_TRUE(unpacker->AddFilePart(part, "s", 1));
  EXPECT_EQ(test::ReadFileBytes(part).size(), 13 + big.size());
  ::Sleep(CUnpackerThread::kPendingMs + 100);
  // After kPendingMs has passed, both "s" and "t" are on disk once this block is added.
  ASSERT_TRUE(unpacker->AddFilePart(part, "t", 1));
  EXPECT_EQ(test::ReadFileBytes(part), "hello world!!" + big + "st");
}

TEST_F(Unpacker, CompletePartRefusesBlocksUntilReset) {
  std::wstring part = root / L"tmp\\a.part";
  ASSERT_TRUE(unpacker->AddFilePart(part, "abc", 3));
  unpacker->MarkComplete(part);
  // A complete part refuses blocks; ResetPart starts it from zero, so the size becomes 2, not 5.
  EXPECT_FALSE(unpacker->AddFilePart(part, "d", 1));
  unpacker->ResetPart(part);
  ASSERT_TRUE(unpacker->AddFilePart(part, "xy", 2));
  uint32_t crc = 0, size = 0;
  ASSERT_TRUE(unpacker->GetPartInfo(part, &crc, &size));
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(crc, Crc32("xy", 2));
}

TEST_F(Unpacker, ZipWithForwardSlashesMakesFolders) {
  std::string zip = StoredZip({{"data/", ""}, {"data/sub/a.txt", "alpha"}, {"b.txt", "beta"}});
  unpacker->AddPackageTask(Download(L"p.part", zip));
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(test::ReadFileBytes(install + L"\\data\\sub\\a.txt"), "alpha");
  EXPECT_EQ(test::ReadFileBytes(install + L"\\b.txt"), "beta");
  // Progress counts package bytes, so the last value equals the zip's size.
  EXPECT_EQ(lastProgress, static_cast<LPARAM>(zip.size()));
  EXPECT_EQ(unpacker->ErrorText(), L"");
}

TEST_F(Unpacker, RarPackageUnpacks) {
  std::string rar = test::Fixture(L"\\folders.rar");
  ASSERT_FALSE(rar.empty());
  unpacker->AddPackageTask(Download(L"r.part", rar));
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(unpacker->Total(), static_cast<uint32_t>(rar.size()));
}

TEST_F(Unpacker, EntryClimbingOutFailsTheTask) {
  int index = 0;
  // With install at root\install, "..\evil.txt" would land in root. Each name gets a new unpacker
  // and part (e0, e1) so the cases don't share state.
  for (const char* name : {"..\\evil.txt", "a/../../evil.txt"}) {
    SCOPED_TRACE(name);
    unpacker = std::make_unique<CUnpackerThread>();
    std::wstring part = L"e" + std::to_wstring(index++) + L".part";
    unpacker->AddPackageTask(Download(part, StoredZip({{"ok.txt", "fine"}, {name, "x"}})));
    EXPECT_EQ(Finish(), 1);
    EXPECT_EQ(unpacker->ErrorText().rfind(L"unpacker: unsafe entry name : ", 0), 0u);
    EXPECT_FALSE(core::FileExists(root / L"evil.txt"));
    // Stop the thread before the next case replaces the unpacker.
    unpacker->Stop(10000);
  }
}

TEST_F(Unpacker, LockedFileWithSameBytesCountsAsWritten) {
  std::wstring target = install + L"\\game.exe";
  ASSERT_TRUE(test::WriteFileBytes(target, "release 2"));
  // Sharing only reads keeps the unpacker from opening the file for writing.
  core::CFileT<wchar_t> held = core::OpenFile(target, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_TRUE(held.IsOpen());

  unpacker->AddFileTask(Download(L"same.part", "release 2"), L"game.exe");
  EXPECT_EQ(Finish(), 0);

  unpacker->AddFileTask(Download(L"new.part", "release 3"), L"game.exe");
  // The unpacker is already prepared and running, so only Wait is needed. Different bytes on a
  // locked file give result 2 and leave "release 2" in place.
  EXPECT_EQ(Wait(), 2);
  EXPECT_EQ(unpacker->CurrentEntry(), "game.exe");
  EXPECT_EQ(unpacker->ErrorText(), L"unpacker: file can't be create : game.exe");
  EXPECT_NE(unpacker->ErrorCode(), 0);
  EXPECT_EQ(test::ReadFileBytes(target), "release 2");
}

TEST_F(Unpacker, ProgressIsPostedAtMostEvery55Ms) {
  std::vector<std::pair<std::string, std::string>> files;
  // 1000 entries of 100 to 1099 bytes, enough to run across many progress intervals.
  for (int i = 0; i < 1000; ++i) {
    files.push_back({"many\\f" + std::to_string(i) + ".txt", std::string(100 + i, static_cast<char>('a' + i % 26))});
  }
  std::string zip = StoredZip(files);
  unpacker->AddPackageTask(Download(L"many.part", zip));
  DWORD start = GetTickCount();
  EXPECT_EQ(Finish(), 0);
  DWORD elapsed = GetTickCount() - start;
  EXPECT_EQ(test::ReadFileBytes(install + L"\\many\\f999.txt"), files.back().second);
  ASSERT_FALSE(progress.empty());
  // The last message comes after the task, all others while it ran.
  EXPECT_EQ(progress.back().second, static_cast<LPARAM>(zip.size()));
  // At most one message per 55 ms, plus one: 550 ms allows 11 during the run, besides the final
  // message.
  EXPECT_LE(progress.size() - 1, elapsed / 55 + 1) << "in " << elapsed << " ms";
  // Posting times (the messages' time stamps), with a little tolerance.
  int backwards = 0, early = 0;
  for (size_t i = 1; i < progress.size(); ++i) {
    if (progress[i].second < progress[i - 1].second) ++backwards;
    // Gaps under 45 ms count as early. The final gap is exempt because the closing message may
    // follow the last in-run one at once.
    if (i + 1 < progress.size() && progress[i].first - progress[i - 1].first < 45) ++early;
  }
  EXPECT_EQ(backwards, 0);
  EXPECT_EQ(early, 0);
}

TEST_F(Unpacker, RequestFinishWithoutWakeOnAddDropsQueuedTasks) {
  // The thread is prepared without wake-on-add and started before the task is added. It then
  // finishes with result 0, unpacks nothing and has a Total of 0.
  unpacker->Prepare(window, install, false, false);
  ASSERT_TRUE(unpacker->Start());
  unpacker->AddPackageTask(Download(L"q.part", StoredZip({{"queued.txt", "queued"}})));
  EXPECT_EQ(Wait(), 0);
  EXPECT_FALSE(core::FileExists(install + L"\\queued.txt"));
  EXPECT_EQ(unpacker->Total(), 0u);
  EXPECT_EQ(unpacker->ErrorText(), L"");
}

// Packages whose entries are far larger than the blocks the readers hand
// out: "big\big.bin" of stored.zip and deflated.zip (made by Python at the
// start of the suite) and "big\large.bin" of the large.rar fixture.
class LargeUnpacker : public Unpacker {
 protected:
  // The Python zips are made once per suite. Each SetUp checks zipsMade and shows zips.log on
  // failure.
  static void SetUpTestSuite() {
    zips = new test::TempFolder;
    zipsMade = test::MakeLargeZips(zips->Path());
  }
  static void TearDownTestSuite() {
    delete zips;
    zips = nullptr;
  }
  void SetUp() override {
    Unpacker::SetUp();
    ASSERT_TRUE(zipsMade) << test::ReadFileBytes(zips->Path() + L"\\zips.log");
    big = test::ReadFileBytes(zips->Path() + L"\\big.bin");
    // Bigger than 3 MiB, so the entry spans many reader blocks.
    ASSERT_GT(big.size(), 3u << 20);
  }

  static std::string Zip(const wchar_t* name) {
    return test::ReadFileBytes(zips->Path() + L"\\" + name);
  }

  // A fresh unpacker and installation folder for the next case of a table.
  void NextCase() {
    unpacker = std::make_unique<CUnpackerThread>();
    install = root / (L"install" + std::to_wstring(++caseNumber));
    ASSERT_TRUE(test::MakeFolder(install));
  }

  static test::TempFolder* zips;
  static bool zipsMade;
  std::string big;
  int caseNumber = 0;
};

test::TempFolder* LargeUnpacker::zips = nullptr;
bool LargeUnpacker::zipsMade = false;

// large.rar with a wrong data CRC for big\large.bin: the entry unpacks in
// full and only the check after its last block fails. The header's own CRC
// (the low half of the CRC-32 of the header from its type byte on) is made
// right again.
std::string LargeRarWithWrongCrc() {
  std::string rar = test::Fixture(L"large.rar");
  const size_t name = rar.find("big\\large.bin");
  const size_t kFixedPart = 32;  // the file header up to the name
  // An empty result fails the case's ASSERT_FALSE(c.bytes.empty()).
  if (name == std::string::npos || name < kFixedPart) return "";
  const size_t head = name - kFixedPart;
  if (rar[head + 2] != 0x74) return "";
  // The header's size, as 16 bits little-endian.
  const uint32_t headSize =
      static_cast<uint8_t>(rar[head + 5]) | static_cast<uint8_t>(rar[head + 6]) << 8;
  rar[head + 16] ^= 0x5A;  // the file's data CRC
  // The CRC runs over headSize - 2 bytes from the type byte, and its low 16 bits are stored
  // little-endian in the header's first two bytes.
  const uint32_t crc = Crc32(rar.data() + head + 2, headSize - 2);
  rar[head] = static_cast<char>(crc & 0xFF);
  rar[head + 1] = static_cast<char>((crc >> 8) & 0xFF);
  return rar;
}

TEST_F(LargeUnpacker, EntriesLargerThanTheBlocksRoundTrip) {
  const struct {
    const wchar_t* package;
    std::string bytes;
    const wchar_t* entry;
    std::string content;
  } cases[] = {
      {L"stored.zip", Zip(L"stored.zip"), L"big\\big.bin", big},
      {L"deflated.zip", Zip(L"deflated.zip"), L"big\\big.bin", big},
      {L"large.rar", test::Fixture(L"large.rar"), L"big\\large.bin", test::LargeRarContent()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(core::WideToUtf8(c.package));
    NextCase();
    ASSERT_FALSE(c.bytes.empty());
    unpacker->AddPackageTask(Download(c.package, c.bytes));
    EXPECT_EQ(Finish(), 0) << core::WideToUtf8(unpacker->ErrorText());
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing megabytes of content.
    EXPECT_TRUE(test::ReadFileBytes(install + L"\\" + c.entry) == c.content);
    // Each package ends with after.txt, so this proves that unpacking went past the big entry.
    EXPECT_EQ(test::ReadFileBytes(install + L"\\after.txt"), test::kLargeRarAfter);
    EXPECT_EQ(unpacker->Total(), static_cast<uint32_t>(c.bytes.size()));
  }
}

// A damaged large entry fails its task after its blocks were written: the
// file is removed, never left looking complete.
TEST_F(LargeUnpacker, DamagedLargeEntryFailsAndLeavesNoFile) {
  std::string stored = Zip(L"stored.zip");
  // The stored entry's bytes appear verbatim, so a 64-byte slice from the middle of big finds
  // them.
  const size_t middle = stored.find(big.substr(big.size() / 2, 64));
  ASSERT_NE(middle, std::string::npos);
  stored[middle] ^= 0x01;
  std::string deflated = Zip(L"deflated.zip");
  // rfind finds the directory's copy of the name, since the local header's copy comes earlier.
  const size_t central = deflated.rfind("big/big.bin");  // the directory's record
  ASSERT_NE(central, std::string::npos);
  // In StoredZip's layout a central record has 46 fixed bytes before the name, and the CRC starts
  // 16 bytes in (4 + 2·4 + 4).
  deflated[central - 46 + 16] ^= 0x01;  // its CRC
  const struct {
    const wchar_t* package;
    std::string bytes;
    const wchar_t* entry;
    const wchar_t* text;
  } cases[] = {
      {L"stored.zip", stored, L"big\\big.bin", L"pkg unpack error : "},
      {L"deflated.zip", deflated, L"big\\big.bin", L"pkg unpack error : "},
      {L"large.rar", LargeRarWithWrongCrc(), L"big\\large.bin", L"pkg(rar) unpack error : "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(core::WideToUtf8(c.package));
    NextCase();
    ASSERT_FALSE(c.bytes.empty());
    std::wstring part = Download(c.package, c.bytes);
    unpacker->AddPackageTask(part);
    EXPECT_EQ(Finish(), 1);
    // The error text is the fixed prefix followed by the part's path.
    EXPECT_EQ(unpacker->ErrorText(), c.text + part);
    EXPECT_FALSE(core::FileExists(install + L"\\" + c.entry));
    // after.txt is missing too, so the task stopped at the damaged entry.
    EXPECT_FALSE(core::FileExists(install + L"\\after.txt"));
  }
}

// The locked-file rule for an entry that arrives in many blocks.
TEST_F(LargeUnpacker, LockedLargeFileIsComparedBlockByBlock) {
  // Only the last byte differs, so the comparison has to reach the final block to notice.
  std::string differs = big;
  differs.back() ^= 0x01;
  const struct {
    const char* what;
    const std::string& onDisk;
    bool taskMode;
    LPARAM result;
  } cases[] = {
      {"same bytes", big, false, 0},
      {"last byte differs", differs, false, 2},
      {"background task skips it", differs, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NextCase();
    std::wstring target = install + L"\\big\\big.bin";
    ASSERT_TRUE(test::MakeFolder(install + L"\\big"));
    ASSERT_TRUE(test::WriteFileBytes(target, c.onDisk));
    core::CFileT<wchar_t> held =
        core::OpenFile(target, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_TRUE(held.IsOpen());
    // A failed task leaves its blocks in its part file: a new one per case.
    unpacker->AddPackageTask(
        Download(L"locked" + std::to_wstring(caseNumber) + L".part", Zip(L"deflated.zip")));
    // In task mode a locked file with different bytes is skipped and the result is 0.
    EXPECT_EQ(Finish(c.taskMode), c.result);
    if (c.result == 0) {
      EXPECT_EQ(test::ReadFileBytes(install + L"\\after.txt"), test::kLargeRarAfter);
    } else {
      EXPECT_EQ(unpacker->CurrentEntry(), "big\\big.bin");
      EXPECT_EQ(unpacker->ErrorText(), L"unpacker: file can't be create : big\\big.bin");
      EXPECT_NE(unpacker->ErrorCode(), 0);
    }
    // The handle is released before the file is read back.
    held.Close();
    EXPECT_TRUE(test::ReadFileBytes(target) == c.onDisk);
  }
}

}  // namespace
