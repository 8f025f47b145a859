/*
 * Checks that a manifest text saved as update.xml in a folder reads back byte for byte, that an
 * empty text or an unusable folder saves nothing and keeps any earlier copy, and that loading a
 * missing copy leaves the caller's text as it was. Save and load each write a line to a log when
 * one is given and also work with a null log. The silent.dat marker is created empty, emptied
 * again if it already has content, and deleted only once.
 */
#include "update/manifest/manifest_copy.h"

#include <gtest/gtest.h>

#include "core/log/launcher_log.h"
#include "support/temp_folder.h"

namespace {

TEST(ManifestCopy, SavedTextComesBackByteForByte) {
  test::TempFolder folder;
  // The embedded NUL and the tail after it are why the length comes from sizeof: a save or load
  // that stopped at the first NUL would fail the byte comparison.
  static const char kText[] = "<U modification=\"\xc3\xa9\">\r\n<PACK/>\n</U>\0tail";
  const std::string text(kText, sizeof kText - 1);
  core::CLogImplW log;
  ASSERT_TRUE(log.Open((folder / L"launcher.log").c_str()));
  log.SetUtf8(true);

  ASSERT_TRUE(update::SaveManifestCopy(folder.Path(), text, &log));
  EXPECT_EQ(text, test::ReadFileBytes(folder / L"update.xml"));
  // A shorter text replaces the copy whole.
  ASSERT_TRUE(update::SaveManifestCopy(folder.Path(), "<U/>", nullptr));
  std::string loaded = "old";
  ASSERT_TRUE(update::LoadManifestCopy(folder.Path(), &loaded, &log));
  EXPECT_EQ("<U/>", loaded);
  log.Close();
  // The log is read after Close, and it must hold both the save line and the load line, even
  // though the middle save was given no log.
  const std::string written = test::ReadFileBytes(folder / L"launcher.log");
  EXPECT_NE(std::string::npos, written.find("Save update.xml"));
  EXPECT_NE(std::string::npos, written.find("Load old update.xml"));
}

TEST(ManifestCopy, NothingSavedForAShortFolderOrAnEmptyText) {
  test::TempFolder folder;
  EXPECT_FALSE(update::SaveManifestCopy(folder.Path(), "", nullptr));
  EXPECT_EQ("", test::ReadFileBytes(folder / L"update.xml"));
  ASSERT_TRUE(update::SaveManifestCopy(folder.Path(), "<U/>", nullptr));
  EXPECT_FALSE(update::SaveManifestCopy(folder.Path(), "", nullptr));
  EXPECT_EQ("<U/>", test::ReadFileBytes(folder / L"update.xml"));  // kept
  // A bare drive with no folder part is refused, and so is a folder that does not exist.
  EXPECT_FALSE(update::SaveManifestCopy(L"C:", "<U/>", nullptr));
  EXPECT_FALSE(update::SaveManifestCopy(folder / L"missing", "<U/>", nullptr));
}

TEST(ManifestCopy, MissingCopyLeavesTheTextUntouched) {
  test::TempFolder folder;
  std::string text = "previous";
  EXPECT_FALSE(update::LoadManifestCopy(folder.Path(), &text, nullptr));
  EXPECT_EQ("previous", text);
}

TEST(SilentMarker, CreatedEmptyAndDeleted) {
  test::TempFolder folder;
  EXPECT_FALSE(update::SilentMarkerExists(folder.Path()));
  ASSERT_TRUE(update::CreateSilentMarker(folder.Path()));
  EXPECT_TRUE(update::SilentMarkerExists(folder.Path()));
  EXPECT_EQ("", test::ReadFileBytes(folder / L"silent.dat"));
  ASSERT_TRUE(test::WriteFileBytes(folder / L"silent.dat", "x"));
  ASSERT_TRUE(update::CreateSilentMarker(folder.Path()));  // made empty again
  EXPECT_EQ("", test::ReadFileBytes(folder / L"silent.dat"));
  EXPECT_TRUE(update::DeleteSilentMarker(folder.Path()));
  EXPECT_FALSE(update::SilentMarkerExists(folder.Path()));
  EXPECT_FALSE(update::DeleteSilentMarker(folder.Path()));
}

}  // namespace
