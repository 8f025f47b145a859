// Whether a post-update action applies by its bounds and id, and what the
// configuration's RENAME and SETLONGNAME elements say.
#include "update/actions/action_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using update::ActionKey;
using update::ChangesRecord;

// Bounds are inclusive and compared part by part as numbers; a missing bound is open. A recorded
// id blocks the action even when no version is recorded, as the last case shows.
TEST(ActionRules, BoundsAndIdsAgainstTheRecordedVersion) {
  const struct {
    const char* what;
    // The key is given as {id, verStart, verEnd}; the record as four version parts followed by the
    // ids already applied.
    ActionKey key;
    ChangesRecord record;
    bool applies;
  } cases[] = {
      {"at the lower bound", {0, "1.2", "1.2.5"}, {1, 2, 0, 0}, true},
      {"at the upper bound", {0, "1.2", "1.2.5"}, {1, 2, 5, 0}, true},
      {"above the upper bound", {0, "1.2", "1.2.5"}, {1, 2, 5, 1}, false},
      {"below the lower bound", {0, "1.2", "1.2.5"}, {1, 1, 9, 9}, false},
      {"between, compared by number not text", {0, "1.2", "1.10"}, {1, 9, 0, 0}, true},
      {"no bounds", {0, "", ""}, {7, 0, 0, 0}, true},
      {"only a lower bound", {0, "2", ""}, {1, 9, 9, 9}, false},
      {"only an upper bound", {0, "", "2"}, {1, 9, 9, 9}, true},
      {"no version recorded: bounds not tested", {0, "9.0", "9.1"}, {0, 0, 0, 0}, true},
      {"only the fourth part recorded counts as none", {0, "9.0", "9.1"}, {0, 0, 0, 5}, true},
      {"id 0 applies again and again", {0, "1.2", "1.2.5"}, {1, 2, 3, 0, 7}, true},
      {"an id not yet recorded", {7, "1.2", "1.2.5"}, {1, 2, 3, 0, 6}, true},
      {"an id recorded never applies again", {7, "1.2", "1.2.5"}, {1, 2, 3, 0, 6, 7}, false},
      {"a recorded id outside the bounds", {7, "", ""}, {0, 0, 0, 0, 7}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.applies, update::ActionApplies(c.key, c.record));
  }
}

// Parts are decimal numbers between dots. An empty part or a missing part reads as 0, and parts
// after the fourth are dropped, e.g. "10..3.4.9" gives 10, 0, 3, 4.
TEST(ActionRules, BoundPartsAreDecimalWithMissingPartsZero) {
  using Parts = std::array<int32_t, 4>;
  EXPECT_EQ(Parts({1, 2, 0, 0}), update::ParseVersionBound("1.2"));
  EXPECT_EQ(Parts({1, 2, 5, 0}), update::ParseVersionBound("1.2.5"));
  EXPECT_EQ(Parts({10, 0, 3, 4}), update::ParseVersionBound("10..3.4.9"));
  EXPECT_EQ(Parts({0, 0, 0, 0}), update::ParseVersionBound(""));
}

// Records a test failure when the XML does not parse, and still returns the document's first
// element.
const tinyxml2::XMLElement* Parse(tinyxml2::XMLDocument& document, const char* xml) {
  EXPECT_EQ(tinyxml2::XML_SUCCESS, document.Parse(xml));
  return document.FirstChildElement();
}

// Only RENAME elements are read, in document order; SETSTR is skipped. A missing id reads as 0,
// and missing bounds or names read as empty strings.
TEST(ActionRules, RenameElementsInDocumentOrder) {
  tinyxml2::XMLDocument document;
  const tinyxml2::XMLElement* actions = Parse(
      document,
      "<ACTIONS><RENAME id=\"3\" verStart=\"1.2\" verEnd=\"1.3\" name=\"a.txt\" toname=\"b\\c.txt\"/>"
      "<SETSTR id=\"9\"/><RENAME name=\"old\\\"/><RENAME toname=\"x\"/></ACTIONS>");
  const std::vector<update::RenameAction> list = update::ReadRenameActions(actions);
  ASSERT_EQ(3u, list.size());
  EXPECT_EQ(3, list[0].key.id);
  EXPECT_EQ("1.2", list[0].key.verStart);
  EXPECT_EQ("1.3", list[0].key.verEnd);
  EXPECT_EQ(L"a.txt", list[0].name);
  EXPECT_EQ(L"b\\c.txt", list[0].toName);
  EXPECT_EQ(0, list[1].key.id);
  EXPECT_EQ(L"old\\", list[1].name);
  EXPECT_EQ(L"", list[1].toName);
  EXPECT_EQ(L"", list[2].name);  // skipped when applied
  // A null element yields an empty list.
  EXPECT_TRUE(update::ReadRenameActions(nullptr).empty());
}

// Only the first SETLONGNAME counts: each case's second element is complete, yet an incomplete
// first one still fails. Both long names and both short names are needed, and short names that
// differ also need oldregpath.
TEST(ActionRules, OnlyACompleteFirstSetLongNameCounts) {
  const char kNames[] = "oldlongname=\"Talvex Game\" newlongname=\"Talvex Online\" ";
  const struct {
    const char* what;
    std::string attributes;
    bool read;
  } cases[] = {
      {"all names, same short name", std::string(kNames) + "oldshortname=\"T\" newshortname=\"T\"", true},
      {"short names differ with a registry path",
       std::string(kNames) + "oldshortname=\"T\" newshortname=\"U\" oldregpath=\"Software\\T\"", true},
      {"short names differ without a registry path",
       std::string(kNames) + "oldshortname=\"T\" newshortname=\"U\"", false},
      {"no new short name", std::string(kNames) + "oldshortname=\"T\"", false},
      {"no long names", "oldshortname=\"T\" newshortname=\"T\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tinyxml2::XMLDocument document;
    const std::string xml = "<ACTIONS><SETLONGNAME " + c.attributes +
                            "/><SETLONGNAME " + kNames +
                            "oldshortname=\"X\" newshortname=\"X\"/></ACTIONS>";
    update::SetLongNameAction action;
    EXPECT_EQ(c.read, update::ReadSetLongNameAction(Parse(document, xml.c_str()), &action));
  }

  tinyxml2::XMLDocument document;
  update::SetLongNameAction action;
  // The id and verEnd attributes go into the key. apply_to_portable="false" turns applyToPortable
  // off.
  ASSERT_TRUE(update::ReadSetLongNameAction(
      Parse(document,
            "<ACTIONS><SETLONGNAME id=\"4\" verEnd=\"2\" oldlongname=\"A\" newlongname=\"B\" "
            "oldshortname=\"a\" newshortname=\"b\" oldregpath=\"Software\\A\" oldiconname=\"Play A\" "
            "apply_to_portable=\"false\"/></ACTIONS>"),
      &action));
  EXPECT_EQ(4, action.key.id);
  EXPECT_EQ("2", action.key.verEnd);
  EXPECT_EQ(L"Software\\A", action.oldRegPath);
  EXPECT_EQ(L"Play A", action.oldIconName);
  EXPECT_FALSE(action.applyToPortable);
  // The read goes into the same action, whose applyToPortable is now false. The flag must come
  // back true, so a missing attribute sets it rather than leaving the earlier value.
  ASSERT_TRUE(update::ReadSetLongNameAction(
      Parse(document, "<ACTIONS><SETLONGNAME oldlongname=\"A\" newlongname=\"B\" "
                      "oldshortname=\"a\" newshortname=\"a\"/></ACTIONS>"),
      &action));
  EXPECT_TRUE(action.applyToPortable);
}

}  // namespace
