// The file helpers every layer shares: folders made with their parents,
// read-only files deleted and replaced, and a move by copy that never
// deletes its only copy.
#include "core/file.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
