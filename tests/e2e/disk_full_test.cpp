// A disk that fills while the launcher downloads: the installation lies on
// a small tmpfs mounted inside the test's own folder, and the test fills
// it once the free-space check has passed and the slowed download runs.
// The launcher must show its file error, record nothing as installed that
// is not whole, and finish the update on the next start after space is
// freed.
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/file.h"
#include "core/text.h"
#include "e2e/update_run_fixture.h"
#include "skin/form/control_ids.h"
#include "support/campaign.h"
#include "support/child_process.h"
#include "support/input.h"
#include "support/launcher_run.h"
#include "support/remote_list.h"
#include "support/small_disk.h"

namespace e2e {
namespace {

// Room for the installation, the downloaded pack and the unpacked files;
// the filler takes whatever is left once the download runs, but kRoom: so
// that the launcher's writes fail partway, not at their first byte.
const char kDiskSize[] = "size=128m";
const DWORD kRoom = 64u << 10;
const DWORD kFillChunk = 1u << 20;

// The changed client file of the new release makes its pack as large as
// game, served at rate bytes per second.
struct FillCase {
  const char* name;
  size_t game;
  const char* rate;
  // The part file fails before the download ends and the box names it;
  // else the download ends and the box names the unpacked file that fails.
  bool partFileFails;
};

const FillCase kFillCases[] = {
    // The blocks wait in memory; bin\core.dll fits, bin\game.exe does not.
    {"UnpackedFileFindsNoRoom", 6u << 20, "1000000", false},
    // More arrives after the disk filled than the unpacker keeps waiting.
    {"PartFileFindsNoRoom", 48u << 20, "8000000", true},
};

void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

const wchar_t kDiskFolder[] = L"filling disk";

std::string Narrow(const std::wstring& text) { return core::WideToUtf8(text); }

class DiskFullTest : public UpdateRunTest, public ::testing::WithParamInterface<FillCase> {
 protected:
  void SetUp() override {
    UpdateRunTest::SetUp();
    if (HasFatalFailure()) return;
    disk_ = root_ / kDiskFolder;
    ASSERT_TRUE(test::MakeFolder(disk_));
    if (!smallDisk_.Mount(disk_, kDiskSize, root_ / L"mount.txt")) {
      test::CampaignReport("disk.mount", "skipped: a tmpfs needs root");
      GTEST_SKIP() << "a size-limited tmpfs cannot be mounted here: the test needs root (mount "
                      "says why above)";
    }
    install_ = disk_ + L"\\install folder";
    ASSERT_TRUE(test::MakeFolder(install_));
  }

  void TearDown() override {
    UpdateRunTest::TearDown();  // the stand-in client ends first
    EXPECT_TRUE(smallDisk_.Unmount(root_ / L"umount.txt"));
  }

  // Writes the filler until the disk refuses more, then gives kRoom back;
  // false when the disk did not fill.
  bool FillDisk() {
    core::CFileT<wchar_t> file =
        core::OpenFile(Filler(), GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
    if (!file.IsOpen()) return false;
    const std::string chunk(kFillChunk, 'f');
    DWORD written = 0;
    while (::WriteFile(file.Get(), chunk.data(), kFillChunk, &written, nullptr) && written) {
    }
    LARGE_INTEGER back = {};
    back.QuadPart = -static_cast<LONGLONG>(kRoom);
    return ::GetLastError() == ERROR_DISK_FULL &&
           ::SetFilePointerEx(file.Get(), back, nullptr, FILE_END) && ::SetEndOfFile(file.Get());
  }

  std::wstring Filler() const { return disk_ + L"\\filler.bin"; }

  std::wstring disk_;
  test::SmallDisk smallDisk_;
};

uint32_t Crc(const std::string& bytes) { return Crc32(bytes.data(), bytes.size()); }

// The launcher's visible control with id; null while it is hidden.
HWND VisibleControl(HWND dialog, int id) {
  HWND control = ::GetDlgItem(dialog, id);
  return control && ::IsWindowVisible(control) ? control : nullptr;
}

// The player presses the button with the mouse.
void Press(HWND button) {
  RECT rect = {};
  ASSERT_TRUE(::GetWindowRect(button, &rect));
  const POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ASSERT_EQ(button, ::WindowFromPoint(middle));
  test::ClickAt(middle);
}

// The old release is installed; the new one changes the files of bin.pkg.
// The disk fills while bin.pkg arrives, and the player frees the space
// while the box is shown, then presses OK. The box names the file that
// found no room; the old manifest stays recorded; each file of the
// installation is the old one, the new one or gone (the check removes
// outdated files before the download); the part file holds only bytes of
// the pack. The next start resumes after the part file and installs the
// new release.
TEST_P(DiskFullTest, ShowsTheFileErrorAndTheNextStartFinishes) {
  const FillCase& c = GetParam();
  const std::vector<test::TreeFile> before = ClientFiles();
  const std::string oldManifest = InstallRelease(before, "r1");
  std::vector<test::TreeFile> after = before;
  after[0].bytes = NoiseBytes(c.game, 4);  // bin\game.exe
  after[1].bytes = "core library 2";       // bin\core.dll
  BuildRelease(after, "r2");
  ASSERT_TRUE(test::WriteFileBytes(release_ + L"\\bin.pkg.rate", c.rate));
  const std::string pack = PackBytes("bin.pkg");
  const std::wstring part = PartFile("bin.pkg");

  std::vector<std::wstring> lines;
  uint64_t sent = 0;
  {
    test::ChildProcess launcher;
    ASSERT_TRUE(launcher.Start(install_ + L"\\Launcher.exe", L"", install_));
    // The free space was enough at the check; the first bytes are in the
    // part file when the disk fills.
    ASSERT_TRUE(WaitFor([&] { return FileSize(part) > 0; })) << Logs();
    ASSERT_TRUE(FillDisk());
    ASSERT_LT(FileSize(part), pack.size());

    HWND dialog = launcher.FindDialog(test::kLauncherHangGuardMs);
    ASSERT_TRUE(dialog);
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = VisibleControl(dialog, skin::kCtlMbListBox)); }))
        << Logs();
    ASSERT_TRUE(WaitFor([&] { return !(lines = test::ListLines(list)).empty(); }));
    sent = std::stoull(test::ReadFileBytes(release_ + L"\\bin.pkg.sent"));
    ASSERT_TRUE(::DeleteFileW(Filler().c_str()));
    HWND ok = VisibleControl(dialog, skin::kCtlMboxOk);
    ASSERT_TRUE(ok);
    Press(ok);
    ASSERT_EQ(0, launcher.Wait(test::kLauncherHangGuardMs)) << Logs();
  }

  std::string shown;
  for (const std::wstring& line : lines) shown += Narrow(line) + "\n";
  const std::wstring named = c.partFileFails ? part.substr(part.rfind(L'\\') + 1) : L"game.exe";
  ASSERT_GE(lines.size(), 3u) << shown;
  EXPECT_EQ(L"Unable to unpack updates", lines[0]) << shown;
  EXPECT_EQ(L"Cannot create file: " + named, lines[1]) << shown;
  EXPECT_EQ(L"System error code: " + std::to_wstring(ERROR_DISK_FULL), lines[2]) << shown;
  // A part file that cannot take the download ends it: the blocks do not
  // pile up in memory instead.
  if (c.partFileFails) {
    EXPECT_LT(sent, pack.size());
  } else {
    EXPECT_EQ(pack.size(), sent);
  }

  EXPECT_EQ(oldManifest, test::ReadFileBytes(install_ + L"\\update.xml"));
  for (size_t i = 0; i < after.size(); ++i) {
    const std::wstring path = install_ + L"\\" + after[i].path;
    if (!core::FileExists(path)) continue;
    const uint32_t crc = Crc(test::ReadFileBytes(path));
    EXPECT_TRUE(crc == Crc(before[i].bytes) || crc == Crc(after[i].bytes))
        << Narrow(after[i].path) << " holds " << FileSize(path) << " bytes";
  }
  // What waited in memory reached the part file once there was room (the
  // whole pack when it had arrived), and no block was written twice.
  const std::string kept = test::ReadFileBytes(part);
  ASSERT_LE(kept.size(), pack.size());
  EXPECT_TRUE(pack.compare(0, kept.size(), kept) == 0) << kept.size() << " bytes kept";
  if (!c.partFileFails) {
    EXPECT_EQ(pack.size(), kept.size());
  }

  ASSERT_TRUE(::DeleteFileW((release_ + L"\\bin.pkg.rate").c_str()));
  NewFileRequests();
  ASSERT_EQ(0, RunLauncher()) << Logs();
  std::vector<FileRequest> rest;
  if (kept.size() < pack.size()) rest.push_back({"bin.pkg", static_cast<uint32_t>(kept.size())});
  EXPECT_EQ(rest, NewFileRequests());
  EXPECT_EQ(test::ReadFileBytes(release_ + L"\\update.xml"),
            test::ReadFileBytes(install_ + L"\\update.xml"));
  for (const test::TreeFile& file : after)
    EXPECT_EQ(Crc(file.bytes), Crc(test::ReadFileBytes(install_ + L"\\" + file.path)))
        << Narrow(file.path);
  EXPECT_FALSE(ClientCommandLine().empty());
  test::CampaignReport(std::string("disk.") + c.name,
                       HasFailure() ? "not finished" : "box shown, next start finished");
}

INSTANTIATE_TEST_SUITE_P(DiskFull, DiskFullTest, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
