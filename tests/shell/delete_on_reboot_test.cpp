#include "shell/delete_on_reboot.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "support/pending_operations.h"
#include "support/temp_folder.h"

namespace {

TEST(DeleteOnReboot, WritesTheRenamePendingValueAndLogsIt) {
  test::TempFolder temp;
  const std::wstring file = temp / L"Launcher Assistant.exe";
  ASSERT_TRUE(test::WriteFileBytes(file, "MZ"));
  core::CLogImplW log;
  ASSERT_TRUE(log.Open((temp / L"test.log").c_str()));
  log.SetUtf8(true);
  EXPECT_TRUE(shell::DeleteOnReboot(file, &log));
  log.Close();
  const std::vector<std::wstring> texts = test::PendingOperations();
  bool found = false;
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    if (texts[i] == L"\\??\\" + file) {
      found = true;
      EXPECT_EQ(L"", texts[i + 1]);
    }
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(core::FileExists(file));  // only at the next start
  EXPECT_EQ(core::WideToUtf8(L"Register '" + file + L"' for deletion successful.\r\n"),
            test::ReadFileBytes(temp / L"test.log"));
  test::ForgetOperationsUnder(temp.Path());
}

TEST(DeleteOnReboot, ARefusedRequestIsLoggedAsFail) {
  test::TempFolder temp;
  core::CLogImplW log;
  ASSERT_TRUE(log.Open((temp / L"test.log").c_str()));
  log.SetUtf8(true);
  EXPECT_FALSE(shell::DeleteOnReboot(L"", &log));
  EXPECT_FALSE(shell::DeleteOnReboot(L"", nullptr));
  log.Close();
  EXPECT_EQ("Register '' for deletion fail.\r\n", test::ReadFileBytes(temp / L"test.log"));
  test::ForgetOperationsUnder(temp.Path());
}

TEST(ModulePaths, TheExecutablesPathAndFolder) {
  const std::wstring path = core::ModulePath();
  EXPECT_EQ(L"shell_tests.exe", core::FileNameOf(path));
  EXPECT_EQ(core::FolderOf(path), core::ModuleFolder());
  EXPECT_TRUE(core::FileExists(core::ModuleFolder() + L"\\shell_tests.exe"));
}

}  // namespace
