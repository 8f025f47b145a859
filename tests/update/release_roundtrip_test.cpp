// A release written by tools/release/make_release.py, checked and unpacked
// by the launcher's own threads: the checker queues the packs of a missing
// and a damaged file, the unpacker restores them from those packs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/messages.h"
#include "core/text.h"
#include "support/release_builder.h"
#include "support/temp_folder.h"
#include "update/checker/checker_thread.h"
#include "update/unpacker/unpacker_thread.h"

namespace {

const DWORD kResultMs = 60000;  // only guards against a hang

// The client folder: relative path (lower case, as the checker keys it)
// and content.
const std::vector<test::TreeFile> kClient = {
    {L"bin\\game.exe", std::string(70000, 'g')},
    {L"bin\\core.dll", "core library"},
    {L"donn\u00e9es\\carte.dat", std::string(5000, 'm') + "map"},
    {L"donn\u00e9es\\sons\\vent.ogg", "wind"},
    {L"readme.txt", "read me"},
};
const wchar_t kMissing[] = L"bin\\core.dll";
const wchar_t kDamaged[] = L"donn\u00e9es\\carte.dat";

const char kDescription[] =
    "{\"packs\": ["
    "{\"file\": \"bin.pkg\", \"type\": \"full\", \"files\": [\"bin\"]},"
    "{\"file\": \"data.pkg\", \"type\": \"full\", \"files\": [\"donn\xC3\xA9" "es\"]},"
    "{\"file\": \"rest.pkg\", \"type\": \"full\", \"files\": [\"*\"]}]}";

// Waits for the next message of kind on window; its lParam, -1 on time-out.
LPARAM WaitForMessage(HWND window, UINT kind) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kResultMs) {
    MSG msg;
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
      if (msg.message == kind) return msg.lParam;
    Sleep(5);
  }
  return -1;
}

TEST(ReleaseRoundTrip, CheckerQueuesTheDamagedPacksAndTheUnpackerRestoresThem) {
  test::TempFolder root;
  ASSERT_TRUE(test::MakeFolder(root / L"client"));
  ASSERT_TRUE(test::WriteTree(root / L"client", kClient));
  test::ReleaseInputs inputs;
  inputs.client = root / L"client";
  inputs.description = kDescription;
  std::string log;
  ASSERT_TRUE(test::BuildRelease(inputs, root / L"release", &log)) << log;
  const std::string manifest = test::ReadFileBytes(root / L"release\\update.xml");
  ASSERT_FALSE(manifest.empty());

  // An installation with one file missing and one damaged (same size).
  const std::wstring install = root / L"install";
  ASSERT_TRUE(test::MakeFolder(install));
  ASSERT_TRUE(test::WriteTree(install, kClient));
  ASSERT_TRUE(DeleteFileW((install + L"\\" + kMissing).c_str()));
  std::string damaged = test::ReadFileBytes(install + L"\\" + kDamaged);
  damaged[damaged.size() / 2] ^= 0x20;
  ASSERT_TRUE(test::WriteFileBytes(install + L"\\" + kDamaged, damaged));

  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(window, nullptr);
  update::CCheckerThread checker;
  update::DownloadQueue queue;
  checker.installDir = install;
  checker.newManifestText = manifest;
  checker.window = window;
  checker.queue = &queue;
  checker.language = "en";
  checker.platform = 0;
  ASSERT_TRUE(checker.Start());
  LPARAM result;
  while ((result = WaitForMessage(window, core::eWindowsMessage_CheckThreadResult)) == 2) {
    ASSERT_TRUE(checker.Go());  // no external applications to choose
  }
  EXPECT_EQ(0, result);
  checker.Stop(INFINITE);
  std::vector<std::string> queued;
  for (const auto& item : queue) queued.push_back(item.name);
  std::sort(queued.begin(), queued.end());
  EXPECT_EQ((std::vector<std::string>{"bin.pkg", "data.pkg"}), queued);
  ASSERT_EQ(kClient.size(), checker.model.newFiles.size());

  // The queued packs, handed over as downloads are.
  update::CUnpackerThread unpacker;
  ASSERT_TRUE(test::MakeFolder(root / L"parts"));
  for (const std::string& name : queued) {
    const std::wstring part = root / (L"parts\\" + core::Utf8ToWide(name) + L".part");
    const std::string bytes = test::ReadFileBytes(root / (L"release\\" + core::Utf8ToWide(name)));
    ASSERT_FALSE(bytes.empty()) << name;
    for (size_t offset = 0; offset < bytes.size(); offset += 4096) {
      const size_t length = std::min<size_t>(4096, bytes.size() - offset);
      ASSERT_TRUE(unpacker.AddFilePart(part, bytes.data() + offset, static_cast<uint32_t>(length)));
    }
    unpacker.MarkComplete(part);
    unpacker.AddPackageTask(part);
  }
  unpacker.Prepare(window, install, false, true);
  unpacker.RequestFinish();
  ASSERT_TRUE(unpacker.Start());
  EXPECT_EQ(0, WaitForMessage(window, core::eWindowsMessage_UnpackThreadResult))
      << core::WideToUtf8(unpacker.ErrorText());
  unpacker.StopUnpack();
  unpacker.Stop(INFINITE);
  DestroyWindow(window);

  for (const auto& entry : checker.model.newFiles) {
    const std::string bytes = test::ReadFileBytes(install + L"\\" + entry.first);
    EXPECT_EQ(entry.second.size, bytes.size()) << core::WideToUtf8(entry.first);
    EXPECT_EQ(entry.second.crc, Crc32(bytes.data(), bytes.size())) << core::WideToUtf8(entry.first);
  }
}

}  // namespace
