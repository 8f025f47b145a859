// A small disk for a test: a size-limited tmpfs mounted on a folder inside
// the test's own temporary folder (mount needs root; a test without it is
// skipped), so that writes fail for want of room where the test chooses.
#pragma once

#include <windows.h>

#include <string>

namespace test {

class SmallDisk {
 public:
  SmallDisk() = default;
  // Unmounts a disk still mounted (a test that stopped midway).
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Mounts a tmpfs of mount's size option ("size=128m") on folder, which
  // must exist and be empty; what mount (and a later umount) prints goes to
  // output. First the
  // disks that earlier runs, killed past their time limit, left mounted
  // in the temporary folder under the same folder name are removed. False
  // when it cannot be mounted here.
  bool Mount(const std::wstring& folder, const std::string& size, const std::wstring& output);
  // Unmounts the disk, lazily when something still holds a file there, so
  // that the folder never stays a mount point of the host. True when
  // nothing stays mounted.
  bool Unmount(const std::wstring& output);
  bool Mounted() const { return !folder_.empty(); }

 private:
  std::wstring folder_;
  std::wstring output_;
};

}  // namespace test
