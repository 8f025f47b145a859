// The file helpers every layer shares: folders made with their parents,
// read-only files deleted and replaced, a move by copy that never deletes
// its only copy, and files replaced whole.
#include "core/file.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/handle.h"

#include "support/temp_folder.h"

namespace {

TEST(FileHelpers, FoldersAreMadeWithTheirParents) {
  test::TempFolder temp;
  EXPECT_TRUE(core::CreateFolders(temp / L"a\\b\\c"));
  EXPECT_TRUE(core::FolderExists(temp / L"a\\b\\c"));
  EXPECT_TRUE(core::CreateFolders(temp / L"a\\b"));  // already there
  ASSERT_TRUE(test::WriteFileBytes(temp / L"file", "x"));
  EXPECT_FALSE(core::CreateFolders(temp / L"file"));  // a file stands in the way
}

TEST(FileHelpers, ReadOnlyFilesAreDeletedAndReplaced) {
  test::TempFolder temp;
  const std::wstring target = temp / L"target.txt";
  ASSERT_TRUE(test::WriteFileBytes(temp / L"source.txt", "new"));
  ASSERT_TRUE(test::WriteFileBytes(target, "old"));
  ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(core::CopyFileContent(temp / L"source.txt", target));
  EXPECT_EQ("new", test::ReadFileBytes(target));
  EXPECT_FALSE(core::CopyFileContent(temp / L"missing.txt", target));
  EXPECT_EQ("new", test::ReadFileBytes(target));  // nothing to copy: the target stays

  ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(core::ForceDelete(target));
  EXPECT_FALSE(core::PathExists(target));
  EXPECT_FALSE(core::ForceDelete(target));
}

TEST(FileHelpers, AMoveByCopyReplacesTheTargetButNeverTheSourceItself) {
  test::TempFolder temp;
  const std::wstring source = temp / L"a.txt";
  ASSERT_TRUE(test::WriteFileBytes(source, "a"));
  ASSERT_TRUE(test::WriteFileBytes(temp / L"b.txt", "b"));
  EXPECT_FALSE(core::MoveByCopy(source, temp / L"sub\\..\\A.TXT"));
  EXPECT_EQ("a", test::ReadFileBytes(source));

  EXPECT_TRUE(core::MoveByCopy(source, temp / L"new\\b.txt"));
  EXPECT_FALSE(core::PathExists(source));
  EXPECT_EQ("a", test::ReadFileBytes(temp / L"new\\b.txt"));
  EXPECT_FALSE(core::MoveByCopy(source, temp / L"b.txt"));  // no source: the target stays
  EXPECT_EQ("b", test::ReadFileBytes(temp / L"b.txt"));
}

// A state file is replaced whole: the old bytes stay until the new ones
// are complete, also while another process holds the file open.
TEST(FileHelpers, AFileIsReplacedWholeOrNotAtAll) {
  test::TempFolder temp;
  const std::wstring path = temp / L"state.dat";
  EXPECT_TRUE(core::ReplaceWholeFile(path, "first", 5));  // no file before
  EXPECT_EQ("first", test::ReadFileBytes(path));
  EXPECT_TRUE(core::ReplaceWholeFile(path, "second", 6));
  EXPECT_EQ("second", test::ReadFileBytes(path));
  EXPECT_FALSE(core::PathExists(path + L".tmp"));

  // Held open without leave to delete it for a moment: the move waits.
  core::CFileT<wchar_t> held = core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_TRUE(held.IsOpen());
  std::thread release([&held] {
    ::Sleep(300);
    held.Close();
  });
  EXPECT_TRUE(core::ReplaceWholeFile(path, "third", 5));
  release.join();
  EXPECT_EQ("third", test::ReadFileBytes(path));

  // Held for longer than the move waits: the old file stays whole.
  held = core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_TRUE(held.IsOpen());
  EXPECT_FALSE(core::ReplaceWholeFile(path, "fourth", 6));
  held.Close();
  EXPECT_EQ("third", test::ReadFileBytes(path));
  EXPECT_FALSE(core::PathExists(path + L".tmp"));

  // No folder to write into.
  EXPECT_FALSE(core::ReplaceWholeFile(temp / L"missing\\state.dat", "x", 1));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), ::GetLastError());
}

}  // namespace
