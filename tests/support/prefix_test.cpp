// The test prefix keeps its shell folders to itself: Wine links them to the
// host's home, where shortcut and uninstall tests must never write or delete.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "core/handle.h"

namespace test {
namespace {

// Downloads has no CSIDL; its known-folder id is spelt out here.
const GUID kFolderIdDownloads = {
    0x374de290, 0x123f, 0x4565, {0x91, 0x64, 0x39, 0xc4, 0x92, 0x5e, 0x46, 0x7b}};

// CSIDL_FLAG_CREATE has the shell create a missing folder, so the test examines a real folder. An
// empty result is what the test's assertions catch.
std::wstring CsidlPath(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path))) return {};
  return path;
}

// KF_FLAG_CREATE has the same effect for Downloads. The shell-allocated string is copied before
// CoTaskMemFree releases it.
std::wstring DownloadsPath() {
  PWSTR path = nullptr;
  if (FAILED(::SHGetKnownFolderPath(kFolderIdDownloads, KF_FLAG_CREATE, nullptr, &path)))
    return {};
  std::wstring result(path);
  ::CoTaskMemFree(path);
  return result;
}

// Where the folder really is, links resolved.
std::wstring FinalPath(const std::wstring& folder) {
  // Access 0 with FILE_FLAG_BACKUP_SEMANTICS opens a directory just to ask for its path. The share
  // flags leave the folder usable by others.
  core::CScopedFileHandle handle(::CreateFileW(folder.c_str(), 0,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                               nullptr));
  if (!handle.IsValid()) return {};
  wchar_t path[MAX_PATH * 2] = {};
  DWORD length = ::GetFinalPathNameByHandleW(handle.Get(), path, MAX_PATH * 2, 0);
  return length ? std::wstring(path, length) : std::wstring();
}

TEST(TestPrefix, ShellFoldersAreFoldersOfThePrefixNotLinksToTheHostsHome) {
  const std::wstring profile = CsidlPath(CSIDL_PROFILE);
  ASSERT_FALSE(profile.empty());
  const std::wstring inside = L"\\\\?\\" + profile + L"\\";
  const struct {
    const char* name;
    std::wstring path;
  } folders[] = {
      {"Desktop", CsidlPath(CSIDL_DESKTOPDIRECTORY)}, {"Documents", CsidlPath(CSIDL_PERSONAL)},
      {"Downloads", DownloadsPath()},                 {"Music", CsidlPath(CSIDL_MYMUSIC)},
      {"Pictures", CsidlPath(CSIDL_MYPICTURES)},      {"Videos", CsidlPath(CSIDL_MYVIDEO)},
  };
  for (const auto& folder : folders) {
    // Labels any failure in this iteration with the folder's name.
    SCOPED_TRACE(folder.name);
    ASSERT_FALSE(folder.path.empty());
    DWORD attributes = ::GetFileAttributesW(folder.path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    const std::wstring final = FinalPath(folder.path);
    // compare returns 0 only when final begins with inside. The message narrows each wide
    // character to a char by truncation.
    EXPECT_EQ(final.compare(0, inside.size(), inside), 0)
        << "resolves to " << std::string(final.begin(), final.end());
  }
}

}  // namespace
}  // namespace test
