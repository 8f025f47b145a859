#include <windows.h>

#include <gtest/gtest.h>

#include "shell/folder_tree.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "support/native_process.h"
#include "support/temp_folder.h"

namespace {

// Makes files (contents "x") and folders (names ending in a backslash)
// below root.
void MakeTree(const std::wstring& root, std::initializer_list<const wchar_t*> entries) {
  for (const wchar_t* entry : entries) {
    const std::wstring path = root + L"\\" + entry;
    if (path.back() == L'\\')
      ASSERT_TRUE(test::MakeFolder(path.substr(0, path.size() - 1))) << core::WideToUtf8(path);
    else
      ASSERT_TRUE(test::WriteFileBytes(path, "x")) << core::WideToUtf8(path);
  }
}

// A symbolic link at link to target, made natively: Wine makes none itself.
void MakeLink(const std::wstring& target, const std::wstring& link, const test::TempFolder& scratch) {
  int code = -1;
  ASSERT_TRUE(test::RunNativeProgram(L"Z:\\usr\\bin\\ln",
                                     {"-s", test::UnixPath(target), test::UnixPath(link)},
                                     scratch / L"ln.log", 30000, &code));
  ASSERT_EQ(0, code);
  ASSERT_TRUE(core::PathExists(link));
}

// Removes a link made by MakeLink, natively: under Wine, DeleteFileW on
// such a link deletes its target. Named by its place in folder, whose Unix
// path is taken, so that nothing resolves the link itself.
void RemoveLinkNatively(const test::TempFolder& folder, const std::wstring& link) {
  std::string relative = core::WideToUtf8(link);
  for (char& c : relative) c = c == '\\' ? '/' : c;
  int code = -1;
  test::RunNativeProgram(L"Z:\\bin\\rm", {"-f", test::UnixPath(folder.Path()) + "/" + relative},
                         folder / L"rm.log", 30000, &code);
}

TEST(CountItems, FilesFoldersAndTheirContentAddUp) {
  test::TempFolder temp;
  MakeTree(temp.Path(), {L"one.txt", L"sub\\", L"sub\\a.txt", L"sub\\b.txt"});
  int counter = 10;
  shell::CountItems(temp.Path(), &counter);
  EXPECT_EQ(14, counter);
  shell::CountItems(temp / L"missing", &counter);
  EXPECT_EQ(14, counter);
}

TEST(CountItems, ALinkCountsOnceAndIsNotEntered) {
  test::TempFolder temp, outside;
  MakeTree(outside.Path(), {L"a.txt", L"b.txt", L"c.txt"});
  MakeTree(temp.Path(), {L"Desktop.ini"});
  MakeLink(outside.Path(), temp / L"link", outside);
  int counter = 0;
  shell::CountItems(temp.Path(), &counter);
  EXPECT_EQ(2, counter);
  RemoveLinkNatively(temp, L"link");
}

TEST(IsFolderEmpty, OnlyAFolderWithEntriesIsNotEmpty) {
  test::TempFolder temp;
  MakeTree(temp.Path(), {L"empty\\", L"file.txt", L"full\\", L"full\\x.txt", L"nested\\",
                         L"nested\\inner\\"});
  struct Case {
    const wchar_t* path;
    bool empty;
  };
  for (const Case& c : {Case{L"empty", true}, Case{L"missing", true}, Case{L"file.txt", true},
                        Case{L"full", false}, Case{L"nested", false}})
    EXPECT_EQ(c.empty, shell::IsFolderEmpty(temp / c.path)) << core::WideToUtf8(c.path);
}

TEST(RemoveFolderTree, RemovesTheWholeTreeWithOrWithoutTrailingBackslash) {
  for (const wchar_t* suffix : {L"", L"\\"}) {
    test::TempFolder temp;
    MakeTree(temp.Path(), {L"tree\\", L"tree\\a.txt", L"tree\\Ünï sub\\", L"tree\\Ünï sub\\b.txt",
                           L"tree\\Ünï sub\\deeper\\", L"tree\\empty\\"});
    ::SetFileAttributesW((temp / L"tree\\a.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(shell::RemoveFolderTree(temp / L"tree" + suffix));
    EXPECT_FALSE(core::PathExists(temp / L"tree"));
  }
}

// Windows removes a link alone; Wine resolves the links it takes from the
// host even when asked not to, so there no call can remove one alone and
// it stays, with the folders that hold it. Either way its target stays.
TEST(RemoveFolderTree, LinksInsideNeverLeadToTheirTargets) {
  test::TempFolder temp, outside;
  MakeTree(outside.Path(), {L"victim folder\\", L"victim folder\\keep.txt", L"victim.txt",
                            L"empty victim\\"});
  MakeTree(temp.Path(), {L"tree\\", L"tree\\sub\\", L"tree\\own.txt", L"tree\\sub\\own.txt",
                         L"tree\\own folder\\", L"tree\\own folder\\own.txt"});
  const wchar_t* const links[] = {L"tree\\folder link", L"tree\\sub\\file link.txt",
                                  L"tree\\sub\\empty folder link"};
  MakeLink(outside / L"victim folder", temp / links[0], outside);
  MakeLink(outside / L"victim.txt", temp / links[1], outside);
  MakeLink(outside / L"empty victim", temp / links[2], outside);
  const bool removed = shell::RemoveFolderTree(temp / L"tree");
  EXPECT_EQ("x", test::ReadFileBytes(outside / L"victim folder\\keep.txt"));
  EXPECT_EQ("x", test::ReadFileBytes(outside / L"victim.txt"));
  EXPECT_TRUE(core::PathExists(outside / L"empty victim"));
  EXPECT_EQ(!removed, core::PathExists(temp / L"tree"));
  // Everything but the links went in any case.
  for (const wchar_t* own : {L"tree\\own.txt", L"tree\\sub\\own.txt", L"tree\\own folder"})
    EXPECT_FALSE(core::PathExists(temp / own)) << core::WideToUtf8(own);
  int left = 0;
  shell::CountItems(temp / L"tree", &left);
  EXPECT_EQ(removed ? 0 : 4, left);  // the three links and "sub"
  for (const wchar_t* link : links) RemoveLinkNatively(temp, link);
}

TEST(RemoveFolderTree, AFolderThatIsALinkIsNeverListed) {
  test::TempFolder temp, outside;
  MakeTree(outside.Path(), {L"keep.txt", L"sub\\", L"sub\\keep.txt"});
  MakeLink(outside.Path(), temp / L"linked tree", outside);
  const bool removed = shell::RemoveFolderTree(temp / L"linked tree\\");
  EXPECT_EQ(!removed, core::PathExists(temp / L"linked tree"));
  EXPECT_EQ("x", test::ReadFileBytes(outside / L"keep.txt"));
  EXPECT_EQ("x", test::ReadFileBytes(outside / L"sub\\keep.txt"));
  RemoveLinkNatively(temp, L"linked tree");
}

TEST(RemoveFolderTree, AFileThatCannotBeDeletedKeepsTheFolder) {
  test::TempFolder temp;
  MakeTree(temp.Path(), {L"tree\\", L"tree\\busy.txt", L"tree\\free.txt"});
  {
    core::CFileT<wchar_t> busy =
        core::OpenFile(temp / L"tree\\busy.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_TRUE(busy.IsOpen());
    EXPECT_FALSE(shell::RemoveFolderTree(temp / L"tree"));
  }
  EXPECT_TRUE(core::FileExists(temp / L"tree\\busy.txt"));
  EXPECT_FALSE(core::PathExists(temp / L"tree\\free.txt"));
  EXPECT_TRUE(shell::RemoveFolderTree(temp / L"tree"));
}

// A path of fewer than 4 characters is a drive's root ("C:\\") or resolves
// against the current folder: refused. Shown with short relative names in a
// temporary current folder, so that a failure cannot reach a real root.
TEST(RemoveFolderTree, PathsTooShortToNameAFolderAreRefused) {
  test::TempFolder temp;
  MakeTree(temp.Path(), {L"ab\\", L"ab\\keep.txt", L"abc\\", L"abc\\keep.txt"});
  wchar_t previous[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(::SetCurrentDirectoryW(temp.Path().c_str()));
  for (const wchar_t* path : {L"ab", L"ab\\", L"abc", L"abc\\"})
    EXPECT_FALSE(shell::RemoveFolderTree(path)) << core::WideToUtf8(path);
  ::SetCurrentDirectoryW(previous);
  EXPECT_TRUE(core::FileExists(temp / L"ab\\keep.txt"));
  EXPECT_TRUE(core::FileExists(temp / L"abc\\keep.txt"));
  EXPECT_FALSE(shell::RemoveFolderTree(temp / L"missing"));
}

}  // namespace
