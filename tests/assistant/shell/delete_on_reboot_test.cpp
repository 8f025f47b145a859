/*
 * Checks shell::DeleteOnReboot by reading back the Session Manager's PendingFileRenameOperations
 * value, a REG_MULTI_SZ parsed here into pairs of texts, and checks the module path helpers. The
 * value is shared by the whole prefix, so each test that registers a request removes the pairs
 * under its temporary folder afterwards.
 */
#include "assistant/shell/delete_on_reboot.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "support/temp_folder.h"

namespace {

const wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingValue[] = L"PendingFileRenameOperations";

// The pending operations: pairs of texts, the file and its new name (empty
// for a deletion).
std::vector<std::wstring> PendingOperations() {
  std::vector<std::wstring> texts;
  HKEY raw = nullptr;
  // A missing key, a missing value or a value that is not REG_MULTI_SZ all give an empty list.
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &raw) != ERROR_SUCCESS)
    return texts;
  core::CScopedRegKey key(raw);
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(key.Get(), kPendingValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_MULTI_SZ)
    return texts;
  // Sized from the byte count of the first query, plus one spare character; the resize below trims
  // to the bytes the second query reports.
  std::wstring block(size / sizeof(wchar_t) + 1, L'\0');
  ::RegQueryValueExW(key.Get(), kPendingValue, nullptr, &type, reinterpret_cast<BYTE*>(&block[0]),
                     &size);
  block.resize(size / sizeof(wchar_t));
  // Pairs end at the double terminator; an empty text inside a pair is a
  // deletion's new name.
  for (size_t at = 0; at + 1 < block.size();) {
    const size_t end = block.find(L'\0', at);
    texts.push_back(block.substr(at, end - at));
    at = end + 1;
    if (texts.size() % 2 == 0 && at < block.size() && block[at] == L'\0') break;
  }
  return texts;
}

// Takes the test's own requests out again: the prefix is shared by all tests.
void ForgetOperationsUnder(const std::wstring& folder) {
  std::wstring kept;
  const std::vector<std::wstring> texts = PendingOperations();
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    // Pairs whose source lies under the folder are dropped; the others are rebuilt with their
    // terminators.
    if (texts[i].find(folder) != std::wstring::npos) continue;
    kept += texts[i] + L'\0' + texts[i + 1] + L'\0';
  }
  HKEY raw = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &raw));
  core::CScopedRegKey key(raw);
  // With nothing kept the value is deleted rather than written empty.
  if (kept.empty()) {
    ::RegDeleteValueW(key.Get(), kPendingValue);
  } else {
    // The extra zero ends the multi-string.
    kept += L'\0';
    ::RegSetValueExW(key.Get(), kPendingValue, 0, REG_MULTI_SZ,
                     reinterpret_cast<const BYTE*>(kept.data()),
                     static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
  }
}

TEST(DeleteOnReboot, WritesTheRenamePendingValueAndLogsIt) {
  test::TempFolder temp;
  const std::wstring file = temp / L"Launcher Assistant.exe";
  ASSERT_TRUE(test::WriteFileBytes(file, "MZ"));
  core::CLogImplW log;
  ASSERT_TRUE(log.Open((temp / L"test.log").c_str()));
  log.SetUtf8(true);
  EXPECT_TRUE(shell::DeleteOnReboot(file, &log));
  log.Close();
  const std::vector<std::wstring> texts = PendingOperations();
  bool found = false;
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    if (texts[i] == L"\\??\\" + file) {
      found = true;
      EXPECT_EQ(L"", texts[i + 1]);
    }
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(core::FileExists(file));  // only at the next start
  // One log line, in UTF-8, naming the path.
  EXPECT_EQ(core::WideToUtf8(L"Register '" + file + L"' for deletion successful.\r\n"),
            test::ReadFileBytes(temp / L"test.log"));
  ForgetOperationsUnder(temp.Path());
}

TEST(DeleteOnReboot, ARefusedRequestIsLoggedAsFail) {
  test::TempFolder temp;
  core::CLogImplW log;
  ASSERT_TRUE(log.Open((temp / L"test.log").c_str()));
  log.SetUtf8(true);
  // An empty path is refused, with or without a log.
  EXPECT_FALSE(shell::DeleteOnReboot(L"", &log));
  EXPECT_FALSE(shell::DeleteOnReboot(L"", nullptr));
  log.Close();
  // Only the call with a log writes a line.
  EXPECT_EQ("Register '' for deletion fail.\r\n", test::ReadFileBytes(temp / L"test.log"));
  ForgetOperationsUnder(temp.Path());
}

TEST(ModulePaths, TheExecutablesPathAndFolder) {
  const std::wstring path = core::ModulePath();
  // The running test executable is shell_tests.exe.
  EXPECT_EQ(L"shell_tests.exe", core::FileNameOf(path));
  EXPECT_EQ(core::FolderOf(path), core::ModuleFolder());
  EXPECT_TRUE(core::FileExists(core::ModuleFolder() + L"\\shell_tests.exe"));
}

}  // namespace
