// Packs past 2 GiB, as game releases have them: read through the file-backed
// stream and unpacked by a package task, in both builds. The packs are
// mostly one run of zeros kept as a hole, so they are made in a moment and
// take no disk space; unpacking still writes the big entry out.
#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "core/messages.h"
#include "support/native_process.h"
#include "support/temp_folder.h"
#include "test_paths.h"
#include "update/archive/file_read_stream.h"
#include "update/archive/zip64_fixture.h"
#include "update/archive/zip_file.h"
#include "update/unpacker/unpacker_thread.h"

namespace {

// Past 2 GiB, so that the entry after it lies beyond any 32-bit signed
// offset, and below the 4 GiB the manifest can declare.
const uint64_t kBigEntry = (2ull << 30) + (256u << 20) + 12345;
const char kTail[] = "the entry after the big one\n";

std::vector<test::Zip64Entry> LargePack() {
  return {{"big/zeros.bin", "", kBigEntry}, {"tail.txt", kTail}};
}

uint64_t FileSize(const std::wstring& path) {
  core::CFileT<wchar_t> file = core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  LARGE_INTEGER size = {};
  if (!file.IsOpen() || !GetFileSizeEx(file.Get(), &size)) return 0;
  return static_cast<uint64_t>(size.QuadPart);
}

TEST(LargePack, ReadsEntriesPastTwoGiBThroughTheFileStream) {
  test::TempFolder folder;
  const std::wstring path = folder / L"large.pkg";
  test::CZip64Builder pack(LargePack());
  ASSERT_TRUE(pack.WriteTo(path));
  auto stream = std::make_unique<update::CFileReadStream>();
  ASSERT_TRUE(stream->Open(path));
  EXPECT_EQ(static_cast<int64_t>(pack.Size()), stream->Size());
  update::CZipFile zip;
  ASSERT_EQ(update::ZIP_OK, zip.Open(std::move(stream)));
  ASSERT_EQ(2, zip.Count());
  EXPECT_EQ(static_cast<int64_t>(kBigEntry), zip.GetEntrySize(0));

  std::string tail;
  EXPECT_EQ(update::ZIP_OK, zip.ExtractTo(1, [&](const uint8_t* bytes, uint32_t length) {
    tail.append(reinterpret_cast<const char*>(bytes), length);
    return true;
  }));
  EXPECT_EQ(kTail, tail);

  // Every byte of the big entry, its CRC checked by the reader.
  uint64_t seen = 0;
  bool allZero = true;
  EXPECT_EQ(update::ZIP_OK, zip.ExtractTo(0, [&](const uint8_t* bytes, uint32_t length) {
    allZero = allZero && bytes[0] == 0 && bytes[length - 1] == 0;
    seen += length;
    return true;
  }));
  EXPECT_EQ(kBigEntry, seen);
  EXPECT_TRUE(allZero);
}

// Python's zipfile (what the release builder uses) writing an entry of
// more than 4 GiB, deflated: its sizes only in the zip64 extra fields.
TEST(LargePack, ReadsAZip64EntryOfPythonsZipfilePastFourGiB) {
  test::TempFolder folder;
  const char script[] =
      "import sys, zipfile\n"
      "zeros = bytes(1 << 20)\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:\n"
      "    with z.open('zeros.bin', 'w', force_zip64=True) as f:\n"
      "        for _ in range(4200):\n"
      "            f.write(zeros)\n"
      "    z.writestr('tail.txt', sys.argv[2])\n";
  const std::wstring path = folder / L"python.zip";
  int code = -1;
  ASSERT_TRUE(test::RunNativeProgram(NATIVE_PYTHON_PATH,
                                     {"-B", "-c", script, test::UnixPath(folder.Path()) +
                                      "/python.zip", kTail},
                                     folder / L"python.log", 600000, &code) &&
              code == 0)
      << test::ReadFileBytes(folder / L"python.log");
  auto stream = std::make_unique<update::CFileReadStream>();
  ASSERT_TRUE(stream->Open(path));
  update::CZipFile zip;
  ASSERT_EQ(update::ZIP_OK, zip.Open(std::move(stream)));
  ASSERT_EQ(2, zip.Count());
  const uint64_t kZeros = 4200ull << 20;
  EXPECT_EQ(static_cast<int64_t>(kZeros), zip.GetEntrySize(0));
  uint64_t seen = 0;
  EXPECT_EQ(update::ZIP_OK, zip.ExtractTo(0, [&](const uint8_t*, uint32_t length) {
    seen += length;
    return true;
  }));
  EXPECT_EQ(kZeros, seen);
  std::string tail;
  EXPECT_EQ(update::ZIP_OK, zip.ExtractTo(1, [&](const uint8_t* bytes, uint32_t length) {
    tail.append(reinterpret_cast<const char*>(bytes), length);
    return true;
  }));
  EXPECT_EQ(kTail, tail);
}

TEST(LargePack, PackageTaskUnpacksAPackPastTwoGiB) {
  test::TempFolder root;
  const std::wstring install = root / L"install";
  ASSERT_TRUE(test::MakeFolder(install));
  ASSERT_TRUE(test::MakeFolder(root / L"tmp"));
  const std::wstring part = root / L"tmp\\large.part";
  test::CZip64Builder pack(LargePack());
  ASSERT_TRUE(pack.WriteTo(part));
  HWND window =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);

  LPARAM result = -1;
  LPARAM lastProgress = -1;
  {
    update::CUnpackerThread unpacker;
    // As after a restart: the part file is complete on disk.
    ASSERT_TRUE(unpacker.AddFilePart(part, nullptr, 0));
    uint32_t crc = 0, size = 0;
    ASSERT_TRUE(unpacker.GetPartInfo(part, &crc, &size));
    ASSERT_EQ(pack.Size(), size);
    unpacker.MarkComplete(part);
    unpacker.Prepare(window, install, false, true);
    unpacker.AddPackageTask(part);
    unpacker.RequestFinish();
    ASSERT_TRUE(unpacker.Start());
    const DWORD start = GetTickCount();
    while (result < 0 && GetTickCount() - start < 600000) {
      MSG msg;
      while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
        if (msg.message == core::eWindowsMessage_UnpackProgress) lastProgress = msg.lParam;
        if (msg.message == core::eWindowsMessage_UnpackThreadResult) result = msg.lParam;
      }
      Sleep(20);
    }
    EXPECT_EQ(L"", unpacker.ErrorText());
    unpacker.StopUnpack();
    unpacker.Stop(10000);
  }
  DestroyWindow(window);
  EXPECT_EQ(0, result);
  // The progress counts the whole pack, as the receiver reads it (32 bits).
  EXPECT_EQ(static_cast<uint32_t>(pack.Size()), static_cast<uint32_t>(lastProgress));
  EXPECT_EQ(kTail, test::ReadFileBytes(install + L"\\tail.txt"));
  EXPECT_EQ(kBigEntry, FileSize(install + L"\\big\\zeros.bin"));
}

}  // namespace
