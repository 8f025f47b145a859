// The string tables the launcher ships: every text fixed at its number in
// English is there, and the other languages translate every string with the
// same placeholders and line structure.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/config/config_query.h"
#include "core/config/launcher_config.h"
#include "core/text.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/languages.h"
#include "skin/localisation/string_numbers.h"
#include "skin/quoted_strings.h"

namespace {

class ShippedStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.LoadLauncherConfig());
    ASSERT_TRUE(languages_.ReadLanguages(core::QueryElement(config_.Root(), "common/languages"),
                                         config_.Archive()));
    ASSERT_EQ(3u, languages_.Records().size());
  }
  // Every string of the table at index.
  std::vector<std::wstring> Strings(int index) {
    skin::CLauncherLangTable* table = const_cast<skin::CLauncherLangTable*>(languages_.Table());
    EXPECT_TRUE(table->SetCurrentLanguage(index));
    std::vector<std::wstring> strings;
    for (int i = 0; i < skin::kStringCount; ++i) strings.push_back(skin::GetString(i));
    EXPECT_EQ(L"", skin::GetString(skin::kStringCount));
    return strings;
  }

  core::CLauncherConfig config_;
  skin::CLanguages languages_;
};

TEST_F(ShippedStrings, EnglishTextsStandAtTheirNumbers) {
  ASSERT_EQ("en", languages_.Records()[0].code);
  const std::vector<std::wstring> english = Strings(0);
  EXPECT_EQ(L"", english[0]);
  for (const test::QuotedString& q : test::kQuotedStrings) {
    const std::wstring expected = core::Utf8ToWide(q.text);
    const std::wstring& actual = english[q.number];
    if (q.wholeText) {
      EXPECT_EQ(expected, actual) << q.number;
    } else {
      EXPECT_EQ(expected, actual.substr(0, expected.size())) << q.number;
    }
  }
  for (const test::QuotedFragment& f : test::kQuotedFragments)
    EXPECT_NE(std::wstring::npos, english[f.number].find(core::Utf8ToWide(f.text))) << f.number;
}

// printf placeholders in order, and the number of line feeds.
std::wstring Shape(const std::wstring& text) {
  static const std::wregex placeholder(L"%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]");
  std::wstring shape;
  for (std::wsregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
    shape += it->str();
  return shape + L"|" + std::to_wstring(std::count(text.begin(), text.end(), L'\n'));
}

TEST_F(ShippedStrings, TranslationsKeepPlaceholdersAndLines) {
  const std::vector<std::wstring> english = Strings(0);
  for (int index : {1, 2}) {
    SCOPED_TRACE(languages_.Records()[index].code);
    const std::vector<std::wstring> translated = Strings(index);
    int same = 0;
    for (int i = 0; i < skin::kStringCount; ++i) {
      EXPECT_EQ(Shape(english[i]), Shape(translated[i])) << i;
      EXPECT_EQ(english[i].empty(), translated[i].empty()) << i;
      if (i && english[i] == translated[i]) ++same;
    }
    // A few words ("Launcher", "Error" in Spanish) may stay as they are.
    EXPECT_LT(same, 8);
  }
}

}  // namespace
