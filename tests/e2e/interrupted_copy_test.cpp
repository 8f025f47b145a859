// A copy of the launcher cut short (the launcher killed while it copies
// itself over "Launcher.exe", a disk that fills) must leave the old file
// whole: a torn "Launcher.exe" would not start again. The copy is cut by a
// small disk that cannot hold it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/file.h"
#include "e2e/update_run_fixture.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

namespace e2e {
namespace {

const char kDiskSize[] = "size=1m";

struct CopyCase {
  const char* name;
  size_t bytes;  // of the new launcher
  bool fits;
};

const CopyCase kCopyCases[] = {
    {"TooLargeForTheDisk", 3u << 19, false},
    {"FitsBesideTheOldOne", 1u << 19, true},
};

TEST(InterruptedCopy, ACopyCutShortLeavesTheOldLauncherWhole) {
  for (const CopyCase& c : kCopyCases) {
    SCOPED_TRACE(c.name);
    test::TempFolder root;
    const std::wstring disk = root / L"small disk";
    ASSERT_TRUE(test::MakeFolder(disk));
    test::SmallDisk smallDisk;
    if (!smallDisk.Mount(disk, kDiskSize, root / L"mount.txt"))
      GTEST_SKIP() << "a size-limited tmpfs cannot be mounted here: the test needs root";
    const std::wstring launcher = disk + L"\\Launcher.exe";
    const std::string old = NoiseBytes(300u << 10, 1);
    ASSERT_TRUE(test::WriteFileBytes(launcher, old));
    const std::string fresh = NoiseBytes(c.bytes, 2);
    ASSERT_TRUE(test::WriteFileBytes(root / L"Launcher.tmp.exe", fresh));

    EXPECT_EQ(c.fits, core::CopyFileContent(root / L"Launcher.tmp.exe", launcher));
    EXPECT_TRUE((c.fits ? fresh : old) == test::ReadFileBytes(launcher))
        << FileSize(launcher) << " bytes in Launcher.exe";
    EXPECT_FALSE(core::PathExists(launcher + L".tmp"));
    EXPECT_TRUE(smallDisk.Unmount(root / L"umount.txt"));
  }
}

}  // namespace
}  // namespace e2e
