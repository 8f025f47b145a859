/*
 * Tests that theme fonts are taken from an archive and written into a new "FNT" folder under the
 * temporary path. The fonts are then registered, unregistered and the folder deleted, with each
 * step written to a captured UTF-8 log. TMP is pointed at a test folder so that the font folder
 * can be located and checked. A theme with no fonts makes no folder and logs "no new fonts".
 */
#include "skin/localisation/private_fonts.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "skin/localisation/localisation_fixture.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace {

// The bytes of a real TrueType font: the one the build puts into the theme.
std::string SomeTrueTypeFont() { return test::ReadFileBytes(THEME_FONT_PATH); }

// Points the temporary folder (TMP) at a folder of the test, whose name has
// blanks and non-ASCII letters, for the test's duration.
class TempPathOverride {
 public:
  explicit TempPathOverride(const std::wstring& path) {
    wchar_t old[MAX_PATH] = {};
    // GetEnvironmentVariableW returns 0 when TMP is unset, and hadOld_ records this for the
    // destructor.
    hadOld_ = ::GetEnvironmentVariableW(L"TMP", old, MAX_PATH) != 0;
    old_ = old;
    ::SetEnvironmentVariableW(L"TMP", path.c_str());
  }
  // A null value deletes TMP, so an unset variable is left unset again.
  ~TempPathOverride() { ::SetEnvironmentVariableW(L"TMP", hadOld_ ? old_.c_str() : nullptr); }

 private:
  bool hadOld_ = false;
  std::wstring old_;
};

bool FolderExists(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A missing path gives INVALID_FILE_ATTRIBUTES, so only an existing directory counts.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(PrivateFonts, UnpackAddRemoveAndDelete) {
  const std::string ttf = SomeTrueTypeFont();
  ASSERT_FALSE(ttf.empty()) << "the theme font is missing";
  test::TempFolder temp;
  TempPathOverride override(temp.Path());
  core::CArchiveHelperRar archive;
  // Only files under this theme's "fonts\" are unpacked, so config.xml and the other theme's c.ttf
  // must not appear in Fonts().
  archive.Put("skins\\classic\\fonts\\Schrift \xc3\xa4.ttf", std::vector<uint8_t>(ttf.begin(), ttf.end()));
  archive.Put("skins\\classic\\fonts\\sub\\b.ttf", {1, 2, 3});  // its folder is never made
  archive.Put("skins\\classic\\config.xml", {'<', 'a', '/', '>'});
  archive.Put("skins\\other\\fonts\\c.ttf", {1});

  test::LogCapture capture;
  skin::CPrivateFonts fonts;
  ASSERT_TRUE(fonts.UnpackFonts(archive, "skins\\classic\\", capture.Log()));
  const std::wstring folder = fonts.Folder();
  // The folder ends with a backslash, so file names are joined by plain concatenation.
  ASSERT_EQ(temp.Path() + L"\\FNT", folder.substr(0, temp.Path().size() + 4));
  ASSERT_EQ(L'\\', folder.back());
  const std::wstring font = folder + L"Schrift \u00e4.ttf";
  const std::wstring unwritten = folder + L"sub\\b.ttf";
  // The unwritten font is still listed, after the real one in archive order.
  EXPECT_EQ((std::vector<std::wstring>{font, unwritten}), fonts.Fonts());
  EXPECT_EQ(ttf, test::ReadFileBytes(font));
  EXPECT_FALSE(core::FileExists(unwritten));

  // Per the expected log, the real font registers "OK" and the unwritten one "Fail".
  fonts.InitFonts(capture.Log());
  fonts.UninitFonts(capture.Log());
  EXPECT_TRUE(fonts.DeleteFontFolder(capture.Log()));
  EXPECT_FALSE(FolderExists(folder));

  const std::string f = core::WideToUtf8(font), u = core::WideToUtf8(unwritten);
  const std::string text = capture.Text();
  // The log uses CRLF line ends and UTF-8 paths, and it is compared only up to the first font's
  // uninit result.
  const std::string unpacked = "Unpack fonts to temp\r\n"
                               "  skins\\classic\\fonts\\Schrift \xc3\xa4.ttf to " + f + "\r\n" +
                               "  skins\\classic\\fonts\\sub\\b.ttf to " + u + "\r\n" +
                               "Init fonts\r\n  " + f + " .. OK\r\n  " + u + " .. Fail\r\n" +
                               "Uninit fonts\r\n  " + f + " .. ";
  ASSERT_EQ(unpacked, text.substr(0, unpacked.size()));
  // Wine cannot remove a private font again and reports failure; Windows
  // reports success. The folder goes either way.
  const std::string removed = text.substr(unpacked.size());
  EXPECT_TRUE(removed.rfind("OK\r\n", 0) == 0 || removed.rfind("Fail\r\n", 0) == 0) << removed;
  const std::string end = "  " + u + " .. Fail\r\nDelete fonts from temp\r\n";
  // The unwritten font fails to unregister, and deleting the folder is logged last.
  EXPECT_EQ(end, text.substr(text.size() - end.size()));
}

TEST(PrivateFonts, ThemeWithoutFontsMakesNoFolder) {
  test::TempFolder temp;
  TempPathOverride override(temp.Path());
  core::CArchiveHelperRar archive;
  archive.Put("skins\\classic\\config.xml", {'<', 'a', '/', '>'});
  archive.Put("skins\\other\\fonts\\c.ttf", {1});
  test::LogCapture capture;
  skin::CPrivateFonts fonts;
  // The only font belongs to another theme, so unpacking reports false.
  EXPECT_FALSE(fonts.UnpackFonts(archive, "skins\\classic\\", capture.Log()));
  EXPECT_TRUE(fonts.Fonts().empty());
  EXPECT_FALSE(FolderExists(fonts.Folder()));
  WIN32_FIND_DATAW found;
  // No entry matching "FNT*" may exist, under any name.
  core::CScopedFindHandle search(::FindFirstFileW((temp.Path() + L"\\FNT*").c_str(), &found));
  EXPECT_FALSE(search.IsValid());
  EXPECT_EQ("Unpack fonts to temp\r\n .. no new fonts\r\n", capture.Text());
}

}  // namespace
