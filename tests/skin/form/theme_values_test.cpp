// The value forms of the theme file.
#include "skin/form/theme_values.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The failures show the rules: a trailing space, "0x" with no digits and a value beyond int range
// are all rejected, and a rejected text leaves the output at 5.
TEST(ThemeValues, IntegersAreDecimalOrHexWithLeadingSpacesAndNothingAfter) {
  const std::vector<std::pair<const char*, int>> good = {
      {"42", 42}, {"  42", 42}, {"-7", -7}, {"0x1F", 31}, {"0X10", 16}, {"  0x10", 16}};
  for (const auto& [text, expected] : good) {
    int value = 0;
    EXPECT_TRUE(skin::ParseThemeInt(text, &value)) << text;
    EXPECT_EQ(value, expected) << text;
  }
  for (const char* bad : {"", " ", "42 ", "4x", "0x", "abc", "99999999999", "1.5"}) {
    int value = 5;
    EXPECT_FALSE(skin::ParseThemeInt(bad, &value)) << bad;
    EXPECT_EQ(value, 5) << bad;
  }
  int value = 5;
  // A null text is reported as a failure.
  EXPECT_FALSE(skin::ParseThemeInt(nullptr, &value));
}

TEST(ThemeValues, BoolsAreTrueFalseOneOrZero) {
  for (const auto& [text, expected] : std::vector<std::pair<const char*, bool>>{
           {"true", true}, {"1", true}, {"false", false}, {"0", false}}) {
    // Starting from the opposite value proves that every accepted text writes the output.
    bool value = !expected;
    EXPECT_TRUE(skin::ParseThemeBool(text, &value)) << text;
    EXPECT_EQ(value, expected) << text;
  }
  // Matching is exact and case-sensitive, so "TRUE" and "yes" both fail.
  for (const char* bad : {"", "t", "yes", "TRUE", "2"}) {
    bool value = true;
    EXPECT_FALSE(skin::ParseThemeBool(bad, &value)) << bad;
  }
}

TEST(ThemeValues, PairsAreTwoIntegersAndOneComma) {
  POINT pair = {};
  EXPECT_TRUE(skin::ParseThemePair("452,303", &pair));
  EXPECT_EQ(pair.x, 452);
  EXPECT_EQ(pair.y, 303);
  // There must be exactly two fields with no space after the comma.
  for (const char* bad : {"452", "452,", ",3", "452, 303", "452,303,1", "452;303", "a,b"})
    EXPECT_FALSE(skin::ParseThemePair(bad, &pair)) << bad;
}

TEST(ThemeValues, ColoursAreThreeComponentsRedFirst) {
  COLORREF colour = 0;
  EXPECT_TRUE(skin::ParseThemeColour("250,150,250", &colour));
  // COLORREF keeps red in the low byte: 250 | 150 << 8 | 250 << 16 gives 0xFA96FA. Each component
  // must lie in 0..255, as "256" and "-1" fail.
  EXPECT_EQ(colour, static_cast<COLORREF>(250 | 150 << 8 | 250 << 16));
  for (const char* bad : {"250,150", "250,150,250,1", "256,0,0", "-1,0,0", "1,2,x", ""})
    EXPECT_FALSE(skin::ParseThemeColour(bad, &colour)) << bad;
}

TEST(ThemeValues, AttributesComeFromTheElementThenItsProfile) {
  tinyxml2::XMLDocument document;
  document.Parse(
      "<t><profiles><blue size=\"10,10\" text=\"p\"/><red/></profiles>"
      "<button profile=\"blue\" text=\"own\"/><button profile=\"none\"/></t>");
  const tinyxml2::XMLElement* profiles = document.RootElement()->FirstChildElement("profiles");
  const tinyxml2::XMLElement* first = document.RootElement()->FirstChildElement("button");
  // The element's own "text" wins over the profile's "p". "size" falls back to the profile, and a
  // name found in neither gives null.
  skin::CThemeAttributes withProfile(first, profiles);
  EXPECT_STREQ(withProfile.Find("text"), "own");
  EXPECT_STREQ(withProfile.Find("size"), "10,10");
  EXPECT_EQ(withProfile.Find("pt"), nullptr);
  // "none" names no child of profiles, so there is no profile to fall back on.
  skin::CThemeAttributes unknownProfile(first->NextSiblingElement("button"), profiles);
  EXPECT_EQ(unknownProfile.Profile(), nullptr);
  EXPECT_EQ(unknownProfile.Find("size"), nullptr);
}

}  // namespace
