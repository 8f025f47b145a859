#include "update/unpacker/unpacker_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/crc32.h"
#include "core/file.h"
#include "logic/messages.h"
#include "support/temp_folder.h"
#include "update/archive/fixture.h"

namespace {

using update::CUnpackerThread;

// A ZIP archive of stored entries.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string local, central;
  auto put = [](std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  };
  for (const auto& entry : entries) {
    uint32_t crc = entry.second.empty() ? 0 : Crc32(entry.second.data(), entry.second.size());
    uint32_t size = static_cast<uint32_t>(entry.second.size());
    uint32_t offset = static_cast<uint32_t>(local.size());
    put(local, 0x04034B50, 4);
    put(local, 20, 2), put(local, 0, 2), put(local, 0, 2), put(local, 0, 4);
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
  LPARAM Finish() {
    unpacker->Prepare(window, install, false, true);
    return Wait();
  }
  LPARAM Wait() {
    unpacker->RequestFinish();
    if (!unpacker->Handle()) {
      EXPECT_TRUE(unpacker->Start());
    }
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 30000) {
      MSG msg;
      while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
        if (msg.message == logic::eWindowsMessage_UnpackProgress) lastProgress = msg.lParam;
        if (msg.message == logic::eWindowsMessage_UnpackThreadResult) return msg.lParam;
      }
      Sleep(5);
    }
    return -1;
  }

  test::TempFolder root;
  std::wstring install;
  HWND window = nullptr;
  LPARAM lastProgress = -1;
  std::unique_ptr<CUnpackerThread> unpacker = std::make_unique<CUnpackerThread>();
};

TEST_F(Unpacker, PartFileResumesAfterInterruption) {
  std::wstring part = root / L"tmp\\1234_13.part";
  ASSERT_TRUE(unpacker->AddFilePart(part, "hello ", 6));
  ASSERT_TRUE(unpacker->AddFilePart(part, "world", 5));
  EXPECT_FALSE(core::FileExists(part));  // small blocks stay in memory
  unpacker.reset();                       // the launcher closes
  EXPECT_EQ(test::ReadFileBytes(part), "hello world");

  unpacker = std::make_unique<CUnpackerThread>();
  uint32_t crc = 0, size = 0;
  EXPECT_FALSE(unpacker->GetPartInfo(part, &crc, &size));
  ASSERT_TRUE(unpacker->AddFilePart(part, "!!", 2));
  ASSERT_TRUE(unpacker->GetPartInfo(part, &crc, &size));
  EXPECT_EQ(size, 13u);
  EXPECT_EQ(crc, Crc32("hello world!!", 13));

  // Past the bound the pending blocks go to the part file at once.
  std::string big(CUnpackerThread::kPendingLimit + 1, 'b');
  ASSERT_TRUE(unpacker->AddFilePart(part, big.data(), static_cast<uint32_t>(big.size())));
  EXPECT_EQ(test::ReadFileBytes(part), "hello world!!" + big);
  unpacker->FlushParts();
  EXPECT_EQ(test::ReadFileBytes(part).size(), 13 + big.size());
}

TEST_F(Unpacker, CompletePartRefusesBlocksUntilReset) {
  std::wstring part = root / L"tmp\\a.part";
  ASSERT_TRUE(unpacker->AddFilePart(part, "abc", 3));
  unpacker->MarkComplete(part);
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
  EXPECT_EQ(lastProgress, static_cast<LPARAM>(zip.size()));
  EXPECT_EQ(unpacker->ErrorText(), L"");
}

TEST_F(Unpacker, RarPackageUnpacks) {
  std::string rar = test::Fixture(L"\\folders.rar");
  ASSERT_FALSE(rar.empty());
  unpacker->AddPackageTask(Download(L"r.part", rar));
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(unpacker->Total(), static_cast<int32_t>(rar.size()));
}

TEST_F(Unpacker, EntryClimbingOutFailsTheTask) {
  int index = 0;
  for (const char* name : {"..\\evil.txt", "a/../../evil.txt"}) {
    SCOPED_TRACE(name);
    unpacker = std::make_unique<CUnpackerThread>();
    std::wstring part = L"e" + std::to_wstring(index++) + L".part";
    unpacker->AddPackageTask(Download(part, StoredZip({{"ok.txt", "fine"}, {name, "x"}})));
    EXPECT_EQ(Finish(), 1);
    EXPECT_EQ(unpacker->ErrorText().rfind(L"unpacker: unsafe entry name : ", 0), 0u);
    EXPECT_FALSE(core::FileExists(root / L"evil.txt"));
    unpacker->Stop(10000);
  }
}

TEST_F(Unpacker, LockedFileWithSameBytesCountsAsWritten) {
  std::wstring target = install + L"\\game.exe";
  ASSERT_TRUE(test::WriteFileBytes(target, "release 2"));
  core::CFileT<wchar_t> held = core::OpenFile(target, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_TRUE(held.IsOpen());

  unpacker->AddFileTask(Download(L"same.part", "release 2"), L"game.exe");
  EXPECT_EQ(Finish(), 0);

  unpacker->AddFileTask(Download(L"new.part", "release 3"), L"game.exe");
  EXPECT_EQ(Wait(), 2);
  EXPECT_EQ(unpacker->CurrentEntry(), "game.exe");
  EXPECT_EQ(unpacker->ErrorText(), L"unpacker: file can't be create : game.exe");
  EXPECT_NE(unpacker->ErrorCode(), 0);
  EXPECT_EQ(test::ReadFileBytes(target), "release 2");
}

}  // namespace
