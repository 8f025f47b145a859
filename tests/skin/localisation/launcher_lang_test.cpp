/*
 * Tests the loading of ".lso" string tables into a single language and into a table of languages.
 * A malformed table must fail to load and leave no strings. A good table gives its UTF-8 texts as
 * wide strings, in file order. A language table takes only languages present in the archive whose
 * table has the same string count as the first one added, and that first language becomes both
 * default and current.
 */
#include "skin/localisation/launcher_lang.h"

#include <gtest/gtest.h>

#include "skin/localisation/launcher_lang_table.h"
#include "skin/localisation/localisation_fixture.h"
#include "skin/localisation/string_numbers.h"

namespace {

TEST(LauncherLang, RefusesMalformedTables) {
  // The bytes are an 8-byte header, then 4+0 for the empty string, then 4+9 for "Abbrechen".
  std::vector<uint8_t> cut = test::LsoBytes({"", "Abbrechen"});
  // Dropping 3 bytes leaves a length of 9 with only 6 bytes after it.
  cut.resize(cut.size() - 3);  // ends in the middle of the last string
  std::vector<uint8_t> pastEnd;
  test::AppendUint32(pastEnd, 1);
  test::AppendUint32(pastEnd, 0);
  // The count is 1 and the reserved field 0, so this length belongs to the only string.
  test::AppendUint32(pastEnd, 100);  // only "abc" follows
  pastEnd.insert(pastEnd.end(), {'a', 'b', 'c'});
  std::vector<uint8_t> hugeCount;
  // The count claims 4294967295 strings, but the data ends after one zero length.
  test::AppendUint32(hugeCount, 0xFFFFFFFFu);
  test::AppendUint32(hugeCount, 0);
  test::AppendUint32(hugeCount, 0);
  std::vector<uint8_t> hugeLength = test::LsoBytes({"x"});
  // Bytes 8 to 11 hold the first string's length, after the count and the reserved field.
  hugeLength[8] = hugeLength[9] = hugeLength[10] = hugeLength[11] = 0xFF;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"reserved field 1", test::LsoBytes({"", "a"}, 1)},
      {"count 0", test::LsoBytes({})},
      {"cut mid-string", cut},
      {"length past the end", pastEnd},
      {"count larger than the data", hugeCount},
      {"length of 4 GB", hugeLength},
      {"header only", std::vector<uint8_t>(pastEnd.begin(), pastEnd.begin() + 8)},
      {"shorter than a header", {1, 0, 0}},
      {"no bytes", {}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh language, so a Count() of 0 shows the failed load kept nothing.
    skin::CLauncherLang language("English", "en", "", 826);
    EXPECT_FALSE(language.Load(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_EQ(0u, language.Count()) << c.name;
  }
}

TEST(LauncherLang, ReadsUtf8TextsInFileOrder) {
  const std::string spanish = "Descargando: %.1f KB\xe2\x80\xa6 a\xc3\xb1o";
  const std::vector<uint8_t> bytes = test::LsoBytes({"", "STEP %d/%d", spanish, "two\nlines"});
  skin::CLauncherLang language("Espa\xc3\xb1ol", "es", "", 724);
  ASSERT_TRUE(language.Load(bytes.data(), bytes.size()));
  ASSERT_EQ(4u, language.Count());
  EXPECT_EQ(L"", language.GetString(0));
  EXPECT_EQ(L"STEP %d/%d", language.GetString(1));
  EXPECT_EQ(L"Descargando: %.1f KB\u2026 a\u00f1o", language.GetString(2));
  EXPECT_EQ(L"two\nlines", language.GetString(3));
  uint32_t length = 0;
  // The length is the UTF-8 byte count, not the wide length, and a NUL follows the bytes.
  const char* raw = language.Utf8(2, &length);
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(spanish.size(), length);
  EXPECT_EQ('\0', raw[length]);
  // Index 4 equals Count(), so there is no entry, and a negative index yields an empty string.
  EXPECT_EQ(nullptr, language.Utf8(4));
  EXPECT_EQ(L"", language.GetString(-1));
}

// The third argument is the locale name; an empty one gives an LCID of 0 and no locale, while the
// long name and id stay as passed.
TEST(LauncherLang, LocaleFollowsTheLocaleName) {
  skin::CLauncherLang german("Deutsch", "de", "de", 276);
  EXPECT_EQ(::LocaleNameToLCID(L"de", 0), german.Lcid());
  EXPECT_NE(0u, german.Lcid());
  skin::CLauncherLang none("Deutsch", "de", "", 276);
  EXPECT_EQ(0u, none.Lcid());
  EXPECT_EQ(nullptr, none.Locale());
  EXPECT_EQ("Deutsch", none.LongName());
  EXPECT_EQ(276, none.Id());
}

// es.lso holds one string fewer than the first table and fr.lso is not in the archive, so both are
// refused.
TEST(LauncherLangTable, AddsTablesOfTheFirstTablesSize) {
  core::CArchiveHelperRar archive;
  archive.Put("en.lso", test::LsoBytes(test::NumberedTexts(skin::kStringCount, "en")));
  archive.Put("es.lso", test::LsoBytes(test::NumberedTexts(skin::kStringCount - 1, "es")));
  archive.Put("de.lso", test::LsoBytes(test::NumberedTexts(skin::kStringCount, "de")));
  skin::CLauncherLangTable table;
  EXPECT_EQ(-1, table.CurrentIndex());
  EXPECT_EQ(L"", table.GetString(1));  // nothing current yet
  EXPECT_FALSE(table.AddLanguage(archive, "fr.lso", "Fran\xc3\xa7" "ais", "fr", "fr", 250));
  ASSERT_TRUE(table.AddLanguage(archive, "en.lso", "English", "en", "en", 826));
  EXPECT_EQ(0, table.DefaultIndex());
  EXPECT_EQ(0, table.CurrentIndex());
  EXPECT_FALSE(table.AddLanguage(archive, "es.lso", "Espa\xc3\xb1ol", "es", "es", 724));
  ASSERT_TRUE(table.AddLanguage(archive, "de.lso", "Deutsch", "de", "de", 276));
  EXPECT_EQ(2u, table.Count());

  // Text i reads "en i", so this shows kStrKbLinkUrl is string 118.
  EXPECT_EQ(L"en 118", table.GetString(skin::kStrKbLinkUrl));
  EXPECT_EQ(L"", table.GetString(skin::kStringCount));
  EXPECT_EQ(L"", table.GetString(-1));
  EXPECT_TRUE(table.SetCurrentLanguage(1));
  // Choosing the language that is already current still succeeds.
  EXPECT_TRUE(table.SetCurrentLanguage(1));
  EXPECT_EQ(L"de 5", table.GetString(5));
  // Index 2 equals Count(), so it is refused and the current index stays 1.
  EXPECT_FALSE(table.SetCurrentLanguage(2));
  EXPECT_FALSE(table.SetCurrentLanguage(-1));
  EXPECT_EQ(1, table.CurrentIndex());
  EXPECT_EQ(0, table.DefaultIndex());
}

}  // namespace
