/*
 * Mounts a size-limited tmpfs with the native mount program and unmounts it with umount, first
 * plainly and then lazily. Before mounting, it lazily unmounts and deletes any disk of the same
 * name left by test processes that have ended, together with the folders that hold them. folder_
 * is set only after a successful mount and Unmount clears it, so the destructor acts only on a
 * disk still mounted.
 */
#include "support/small_disk.h"

#include <cwchar>
#include <vector>

#include "core/file.h"
#include "core/handle.h"
#include "support/native_process.h"
#include "support/temp_folder.h"

namespace test {
namespace {

const DWORD kNativeWaitMs = 20000;

bool RunNative(const wchar_t* program, const std::vector<std::string>& arguments,
               const std::wstring& output) {
  int code = -1;
  // Success needs the program to end within 20 s with exit code 0.
  return RunNativeProgram(program, arguments, output, kNativeWaitMs, &code) && code == 0;
}

bool UnmountFolder(const std::wstring& folder, bool lazily, const std::wstring& output) {
  std::vector<std::string> arguments;
  if (lazily) arguments.push_back("-l");
  arguments.push_back(UnixPath(folder));
  return RunNative(L"Z:\\usr\\bin\\umount", arguments, output);
}

// Whether the test process whose folder name ends in "<id>-<n>" has ended.
bool OwnerEnded(const std::wstring& folderName) {
  const size_t space = folderName.rfind(L' ');
  // The process id is the number after the last space of the name: "launcher test 1234-5" gives
  // 1234, because wcstoul stops at the dash.
  const DWORD id = static_cast<DWORD>(std::wcstoul(folderName.c_str() + space + 1, nullptr, 10));
  core::CScopedHandle process(::OpenProcess(SYNCHRONIZE, FALSE, id));
  // A process that cannot be opened counts as ended, and so does a signalled one.
  return !process.IsValid() || ::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
}

// A run killed past its time limit (a hung launcher) could not unmount its
// disk: the disks and folders such runs left go first.
void RemoveLeftDisks(const std::wstring& diskName, const std::wstring& output) {
  const std::wstring temp = core::TemporaryFolder();
  WIN32_FIND_DATAW found;
  core::CScopedFindHandle search(::FindFirstFileW((temp + L"launcher test *").c_str(), &found));
  if (!search.IsValid()) return;
  do {
    const std::wstring folder = temp + found.cFileName;
    const std::wstring disk = folder + L"\\" + diskName;
    if (!core::PathExists(disk) || !OwnerEnded(found.cFileName)) continue;
    UnmountFolder(disk, true, output);
    RemoveTree(folder);
  } while (::FindNextFileW(search.Get(), &found));
}

}  // namespace

bool SmallDisk::Mount(const std::wstring& folder, const std::string& size,
                      const std::wstring& output) {
  RemoveLeftDisks(core::FileNameOf(folder), output);
  if (!RunNative(L"Z:\\usr\\bin\\mount", {"-t", "tmpfs", "-o", size, "tmpfs", UnixPath(folder)},
                 output))
    return false;
  folder_ = folder;
  output_ = output;
  return true;
}

// Its output goes to output_ with ".end" appended, beside the file Mount wrote.
SmallDisk::~SmallDisk() { Unmount(output_ + L".end"); }

bool SmallDisk::Unmount(const std::wstring& output) {
  if (folder_.empty()) return true;
  // A lazy unmount is tried only when the plain one fails.
  if (!UnmountFolder(folder_, false, output) && !UnmountFolder(folder_, true, output))
    return false;
  folder_.clear();
  return true;
}

}  // namespace test
