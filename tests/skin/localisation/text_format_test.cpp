// Filling values into texts of the string tables: well-formed texts are
// filled like printf would; hostile translations (seeded damage of real
// string tables) never crash and show the English text instead.
#include "skin/localisation/text_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/archive/archive_helper_rar.h"
#include "core/text.h"
#include "skin/localisation/launcher_lang_table.h"
#include "skin/localisation/localisation_fixture.h"

namespace {

using skin::FormatText;
using skin::TextArg;

struct Case {
  const wchar_t* format;
  std::vector<TextArg> args;
  const wchar_t* expected;
};

// FormatText over the values of args (an initializer list cannot be built
// from a vector, so the cases list at most three values).
std::wstring Format(const std::wstring& format, const std::wstring& fallback,
                    const std::vector<TextArg>& args) {
  switch (args.size()) {
    case 0: return FormatText(format, fallback, {});
    case 1: return FormatText(format, fallback, {args[0]});
    case 2: return FormatText(format, fallback, {args[0], args[1]});
    default: return FormatText(format, fallback, {args[0], args[1], args[2]});
  }
}

TEST(FormatText, FillsWellFormedTextsLikePrintf) {
  const std::wstring name = L"Launcher";
  const Case cases[] = {
      {L"STEP %d/%d", {2, 3}, L"STEP 2/3"},
      {L"Attempt #%i", {-7}, L"Attempt #-7"},
      {L"%u files", {4000000000u}, L"4000000000 files"},
      {L"%I64d bytes", {static_cast<int64_t>(-9000000000LL)}, L"-9000000000 bytes"},
      {L"%lld|%llu", {INT64_MIN, UINT64_MAX}, L"-9223372036854775808|18446744073709551615"},
      {L"[%5d][%-5d][%05d]", {42, 42, -42}, L"[   42][42   ][-0042]"},
      {L"[%+d][% d][%+u]", {42, 42, 7u}, L"[+42][ 42][7]"},
      {L"%x %X %#x", {255, 255, 255}, L"ff FF 0xff"},
      {L"%.3d|%.0d|", {7, 0}, L"007||"},
      {L"Downloading: %.1f KB of %.1f KB", {1.26, 2048.0}, L"Downloading: 1.3 KB of 2048.0 KB"},
      {L"%5.1f|%-7.2f|%07.2f", {3.14159, 2.5, -1.5}, L"  3.1|2.50   |-001.50"},
      {L"%f %.0f %+.2f", {0.5, 2.6, 1.0}, L"0.500000 3 +1.00"},
      {L"%.1f%%", {99.95}, L"100.0%"},
      {L"%.1f%% (Pause)", {12.34}, L"12.3% (Pause)"},
      {L"Cannot create file: %s", {L"C:\\Games\\x.dat"}, L"Cannot create file: C:\\Games\\x.dat"},
      {L"%ls and %S (%hs)", {name, L"one", L"two"}, L"Launcher and one (two)"},
      {L"[%10s][%-4s][%.3s]", {L"right", L"l", name}, L"[     right][l   ][Lau]"},
      {L"%s", {static_cast<const wchar_t*>(nullptr)}, L""},
      {L"100%% sure, no values", {}, L"100% sure, no values"},
      {L"%d%s completed...", {75, L" %"}, L"75 % completed..."},
      {L"two\nlines %d", {1}, L"two\nlines 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Format(c.format, L"", c.args)) << c.format;
}

// Translations whose conversions cannot be filled with STEP's two numbers.
const wchar_t* const kHostileSteps[] = {
    L"SCHRITT %n",         L"SCHRITT %d/%n",     L"SCHRITT %s/%d",     L"SCHRITT %d/%d/%d",
    L"SCHRITT %d",         L"SCHRITT",           L"SCHRITT %999999d/%d", L"SCHRITT %d/%.999999d",
    L"SCHRITT %d/%d %",    L"SCHRITT %d/%d %.",  L"SCHRITT %d/%q",     L"SCHRITT %*d/%d",
    L"SCHRITT %1$d/%2$d",  L"SCHRITT %f/%d",     L"SCHRITT %d/%Ld",    L"SCHRITT %d/%hn",
    L"SCHRITT %-%d/%d",    L"%%d/%d",            L"SCHRITT %d/%lS",    L"SCHRITT %d/%.",
};

TEST(FormatText, AHostileTranslationGivesTheEnglishText) {
  for (const wchar_t* translation : kHostileSteps)
    EXPECT_EQ(L"STEP 2/3", FormatText(translation, L"STEP %d/%d", {2, 3})) << translation;
}

TEST(FormatText, WhenNeitherTextFitsTheConversionsAreLeftOut) {
  const Case cases[] = {
      {L"SCHRITT %d/%n von %s", {2, 3}, L"SCHRITT / von "},
      {L"100%% %", {1}, L"100% "},
      {L"Ende %.", {}, L"Ende "},
      {L"%999999d%999999d", {1}, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, Format(c.format, L"STEP %d/%d %n", c.args)) << c.format;
    EXPECT_EQ(c.expected, Format(c.format, L"", c.args)) << c.format;
  }
}

// A real pair of string tables, English first or second, with the texts
// the damage test formats.
class TextTables {
 public:
  TextTables(const std::vector<std::string>& english, const std::vector<std::string>& other,
             bool englishFirst, const char* englishCode = "en") {
    archive_.Put("en.lso", test::LsoBytes(english));
    archive_.Put("de.lso", test::LsoBytes(other));
    if (englishFirst) Add("en.lso", englishCode);
    Add("de.lso", "de");
    if (!englishFirst) Add("en.lso", englishCode);
    table_.SetCurrentLanguage(englishFirst ? 1 : 0);
    skin::SetProcessLangTable(&table_);
  }
  ~TextTables() { skin::SetProcessLangTable(nullptr); }

 private:
  void Add(const std::string& file, const std::string& code) {
    EXPECT_TRUE(table_.AddLanguage(archive_, file, code, code, "", 0));
  }
  core::CArchiveHelperRar archive_;
  skin::CLauncherLangTable table_;
};

// The numbers of the texts below in the tables.
enum : int { kStep = 1, kProgress = 2, kFile = 3, kPercent = 4, kCount = 5 };

std::vector<std::string> EnglishTexts() {
  return {"", "STEP %d/%d", "Downloading: %.1f KB of %.1f KB completed...",
          "Cannot create file: %s", "%.1f%% (Pause)"};
}

std::vector<std::string> GermanTexts() {
  return {"", "SCHRITT %d/%d", "Lade: %.1f KB von %.1f KB fertig...",
          "Datei %s kann nicht angelegt werden", "%.1f %% (Pause)"};
}

// Each text of the tables filled with its values.
std::vector<std::wstring> FilledTexts() {
  return {skin::FormatString(kStep, 2, 3), skin::FormatString(kProgress, 1.5, 20.0),
          skin::FormatString(kFile, std::wstring(L"x.dat")), skin::FormatString(kPercent, 50.0)};
}

TEST(FormatString, FillsTheCurrentLanguagesText) {
  TextTables tables(EnglishTexts(), GermanTexts(), true);
  const std::vector<std::wstring> expected = {L"SCHRITT 2/3", L"Lade: 1.5 KB von 20.0 KB fertig...",
                                              L"Datei x.dat kann nicht angelegt werden",
                                              L"50.0 % (Pause)"};
  EXPECT_EQ(expected, FilledTexts());
}

// Conversions that break a text whatever its values: each one added to a
// text adds a conversion the values cannot fill or swallows one they need.
const char* const kHostileConversions[] = {"%n", "%s", "%d", "%999999d", "%.", "%",
                                           "%f", "%*d", "%1$d", "%q", "%ls", "%hn"};

// Where the conversions of text begin ("%%" is none).
std::vector<size_t> ConversionStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "%%") == 0) ++i;
    else if (text[i] == '%') starts.push_back(i);
  }
  return starts;
}

// text with one hostile change: a hostile conversion put in at a random
// place, a conversion taken out, or one turned into another kind (the
// conversions of the tables end at their first d, s or f).
std::string Damaged(const std::string& text, std::mt19937& random) {
  std::string damaged = text;
  const std::vector<size_t> starts = ConversionStarts(text);
  const size_t choice = starts.empty() ? 0 : random() % 3;
  const size_t start = starts.empty() ? 0 : starts[random() % starts.size()];
  if (choice == 1) {
    damaged.erase(start, text.find_first_of("dsf", start) - start + 1);
  } else if (choice == 2) {
    damaged.insert(start + 1, text.compare(start, 2, "%s") == 0 ? "d" : "s");
  } else {
    const char* conversion = kHostileConversions[random() % std::size(kHostileConversions)];
    damaged.insert(random() % (text.size() + 1), conversion);
  }
  return damaged;
}

TEST(FormatString, DamagedTranslationsShowTheEnglishText) {
  std::vector<std::wstring> english;
  {
    TextTables tables(EnglishTexts(), EnglishTexts(), true);
    english = FilledTexts();
  }
  std::mt19937 random(20240506u);
  const int kRounds = 400;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::string> damaged = GermanTexts();
    const int number = 1 + static_cast<int>(random() % (kCount - 1));
    damaged[number] = Damaged(damaged[number], random);
    const bool englishFirst = round % 2 == 0;
    TextTables tables(EnglishTexts(), damaged, englishFirst);
    const std::vector<std::wstring> filled = FilledTexts();
    EXPECT_EQ(english[number - 1], filled[number - 1])
        << "round " << round << ": " << damaged[number];
  }
}

TEST(FormatString, WithoutAnEnglishTableTheFirstTableStandsIn) {
  std::vector<std::string> hostile = GermanTexts();
  hostile[kStep] = "SCHRITT %n";
  TextTables tables(EnglishTexts(), hostile, true, "fr");
  EXPECT_EQ(L"STEP %d/%d", skin::EnglishString(kStep));
  EXPECT_EQ(L"STEP 2/3", skin::FormatString(kStep, 2, 3));
}

TEST(FormatString, WithoutTablesTheTextIsEmpty) {
  EXPECT_EQ(L"", skin::FormatString(kStep, 2, 3));
  EXPECT_EQ(L"", skin::EnglishString(kStep));
}

}  // namespace
