// The paths of the post-update actions stay inside the installation, the
// new folder of a renaming is a sibling of the old one, and the renaming
// copy's arguments.
#include "update/actions/action_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace {

// A name is accepted only when it stays below the folder. Empty names, parent steps that climb
// out, drive letters, drive-relative names, stream suffixes, rooted paths and UNC paths are
// refused, with either kind of slash.
TEST(ActionPaths, RelativeNamesThatLeaveTheFolderAreRefused) {
  const struct {
    const wchar_t* relative;
    bool inside;
  } cases[] = {
      {L"a.txt", true},
      {L"sub\\b.txt", true},
      {L"sub\\", true},
      {L"sub/b.txt", true},
      {L"..a\\b..\\c", true},  // dots within names
      {L"", false},
      {L"..", false},
      {L"..\\outside.txt", false},
      {L"sub\\..\\..\\outside.txt", false},
      {L"sub/../../outside.txt", false},
      {L"sub\\..", false},
      {L"C:\\Windows\\win.ini", false},
      {L"C:win.ini", false},
      {L"a.txt:stream", false},
      {L"\\Windows", false},
      {L"/Windows", false},
      {L"\\\\server\\share\\x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(c.inside, update::IsInsideRelativePath(c.relative));
  }
}

TEST(ActionPaths, ResolvedPathsLieStrictlyInsideTheFolder) {
  test::TempFolder temp;
  const std::wstring folder = temp / L"Talvex Game";
  std::wstring full;
  // A "." segment is dropped and a forward slash becomes a backslash in the resolved path.
  ASSERT_TRUE(update::ResolveInside(folder, L"sub\\.\\b.txt", &full));
  EXPECT_EQ(folder + L"\\sub\\b.txt", full);
  ASSERT_TRUE(update::ResolveInside(folder, L"sub/", &full));
  EXPECT_EQ(folder + L"\\sub\\", full);
  // A trailing backslash on the folder does not double the separator.
  ASSERT_TRUE(update::ResolveInside(folder + L"\\", L"a.txt", &full));
  EXPECT_EQ(folder + L"\\a.txt", full);

  // On refusal the output must stay as it was, which the final check shows.
  full = L"untouched";
  // A name that resolves to the folder itself is refused, because the result must lie strictly
  // below it.
  EXPECT_FALSE(update::ResolveInside(folder, L".\\", &full));  // the folder itself
  EXPECT_FALSE(update::ResolveInside(folder, L".", &full));
  // A sibling whose name starts with the folder's name is still outside; a plain prefix comparison
  // of the paths would accept it.
  EXPECT_FALSE(update::ResolveInside(folder, L"..\\Talvex Game2\\x", &full));
  EXPECT_FALSE(update::ResolveInside(folder, L"C:\\x", &full));
  EXPECT_EQ(L"untouched", full);
}

// Only the folder's last segment is searched, for the first occurrence of the old name, ignoring
// case. An empty string means no renaming: the old name is absent there, or the new name holds a
// separator, is absolute, or is "..".
TEST(ActionPaths, TheRenamedFolderIsTheOldOneWithItsLongNameReplaced) {
  const struct {
    const char* what;
    const wchar_t *folder, *oldName, *newName, *expected;
  } cases[] = {
      {"the whole name", L"C:\\Games\\Talvex Game", L"Talvex Game", L"Talvex Online",
       L"C:\\Games\\Talvex Online"},
      {"ignoring case, the rest of the name kept", L"D:\\My TALVEX game (2)", L"Talvex Game",
       L"Talvex Online", L"D:\\My Talvex Online (2)"},
      {"the first occurrence only", L"C:\\Old Old", L"old", L"New", L"C:\\New Old"},
      {"not in the folder's name", L"C:\\Talvex Game\\Client", L"Talvex Game", L"Talvex Online",
       L""},
      {"a new name that climbs out", L"C:\\Games\\Talvex Game", L"Talvex Game",
       L"..\\..\\Windows", L""},
      {"a new name with a folder", L"C:\\Games\\Talvex Game", L"Talvex Game", L"x\\y", L""},
      {"an absolute new name", L"C:\\Games\\Talvex Game", L"Talvex Game", L"D:\\Elsewhere", L""},
      {"a new name that is the parent", L"C:\\Games\\Talvex Game", L"Talvex Game", L"..", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, update::RenamedInstallFolder(c.folder, c.oldName, c.newName));
  }
  // The parent part keeps its trailing backslash, so parent plus name gives the folder back.
  const update::FolderParts parts = update::SplitInstallFolder(L"C:\\Games\\Talvex Game");
  EXPECT_EQ(L"C:\\Games\\", parts.parent);
  EXPECT_EQ(L"Talvex Game", parts.name);
}

TEST(ActionPaths, SetLongNameArgumentsQuoteEveryValueAndEndWithTheId) {
  std::wstring text;
  // Every string value is quoted, even an empty one, and the numeric id follows unquoted.
  ASSERT_TRUE(update::ComposeSetLongNameArguments(
      {L"C:\\Games\\Talvex Game", L"C:\\Games\\Talvex Online", L"Talvex", L"Talvex Game",
       L"Software\\Talvex", L"Play Talvex", 12},
      &text));
  EXPECT_EQ(L"/setlongname \"C:\\Games\\Talvex Game\" \"C:\\Games\\Talvex Online\" \"Talvex\" "
            L"\"Talvex Game\" \"Software\\Talvex\" \"Play Talvex\" 12",
            text);
  ASSERT_TRUE(update::ComposeSetLongNameArguments({L"C:\\A", L"C:\\B", L"a", L"A", L"", L"", 0},
                                                  &text));
  EXPECT_EQ(L"/setlongname \"C:\\A\" \"C:\\B\" \"a\" \"A\" \"\" \"\" 0", text);
  text = L"untouched";
  // A double quote inside a value would end its quoting early, so composing fails and the output
  // is left untouched.
  EXPECT_FALSE(update::ComposeSetLongNameArguments(
      {L"C:\\A", L"C:\\B", L"a", L"A", L"Software\\\" /x \"", L"", 0}, &text));
  EXPECT_EQ(L"untouched", text);
}

}  // namespace
