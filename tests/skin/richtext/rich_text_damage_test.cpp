// Hostile rich texts: seeded damage of real-looking texts, unterminated
// quotes, comments and tags, lists nested without end, a megabyte without a
// space. Nothing crashes, every line stays within its limit, the output
// grows no faster than the input, and plain text is never lost.
#include "skin/richtext/rich_text_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/campaign.h"
#include "support/damage.h"
#include "support/mutate.h"

namespace {

// A fixed seed gives the same damaged copies on every run, so a failing copy number can be run
// again.
const uint64_t kSeed = 0x51C47E47;
// 400 copies per original in the suite and 3400 in the long form. With three originals, that is
// 1200 damaged texts, each rendered at five lengths.
const int kCopiesPerText = test::CampaignCount(400, 3400);
// Includes the degenerate lengths 0 and 1 next to 57, the terms page's line length.
const int kLengths[] = {0, 1, 5, 35, 57};
// Output units (line units and one per line) per input byte, and a
// constant: a "<li>" of four bytes can end a line and make an empty one
// and a new line of indent and marker.
const size_t kUnitsPerByte = 32;
// Worked example: a 4-byte text may produce at most 32 × 4 + 2048 = 2176 units.
const size_t kUnitsBase = 2048;
const size_t kMegabyte = 1024 * 1024;

// The totals of one render. units adds one per line to the line's UTF-16 length, and whole is the
// renderer's result, which is false when it stopped early at the line limit.
struct Measure {
  size_t lines = 0;
  size_t longest = 0;
  size_t units = 0;
  bool whole = true;
};

Measure Render(const std::string& text, int length) {
  Measure m;
  m.whole = skin::RenderRichTextLines(text, length, [&m](const std::wstring& line) {
    ++m.lines;
    m.units += line.size() + 1;
    if (line.size() > m.longest) m.longest = line.size();
  });
  return m;
}

// Checks each length against the renderer's own limits, and checks output against a budget linear
// in the input. A 100-byte text may give at most 32 × 100 + 2048 = 5248 units.
void ExpectBounded(const std::string& text, const std::string& name) {
  for (int length : kLengths) {
    const Measure m = Render(text, length);
    EXPECT_LE(m.lines, skin::kRichMaxLines) << name << " at " << length;
    EXPECT_LE(m.longest, skin::kRichMaxLineUnits) << name << " at " << length;
    EXPECT_LE(m.units, kUnitsPerByte * text.size() + kUnitsBase) << name << " at " << length;
  }
}

// Reserves once, so the megabyte inputs are built without repeated growth.
std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Built once on the first call. The same list drives the copies and the count passed to
// ReportDamage.
const std::vector<std::string>& Originals() {
  static const std::vector<std::string> texts = {
      "<h1>Licence</h1><p>By installing you agree to the <b>terms</b> below.</p>\n"
      "<ol start=\"2\"><li value=\"5\">First &quot;rule&quot;<ul type=\"square\"><li>one</li>"
      "<li type=circle>two</li></ul></li><li>Second &lt;rule&gt;</li></ol>"
      "<!-- comment --><center>End<br/>of<BR>text</center>",
      "<ul style=\"list-style: none;\"><li>a<br>b</li></ul><p align=\"x\">c</p><h6>d</h6>",
      "word \"quoted <br> text\" &amp; <unknown attr=\"v\"/> tail\n\n",
  };
  return texts;
}

TEST(RichTextDamage, SeededDamageOfRealTextsStaysBounded) {
  test::XorShift random(kSeed);
  for (const std::string& original : Originals()) {
    for (int copy = 0; copy < kCopiesPerText; ++copy) {
      const std::string damaged = test::Mutate(original, random);
      ExpectBounded(damaged, "copy " + std::to_string(copy));
      // Stops at the first failing copy, so a broken renderer reports one copy instead of
      // thousands.
      if (HasFailure()) return;
    }
  }
  // The count is copies times originals, 400 × 3 = 1200 in the suite.
  test::ReportDamage("rich_text", kCopiesPerText * static_cast<int>(Originals().size()));
}

TEST(RichTextDamage, UnterminatedPartsEndAtTheEndOfTheInput) {
  const std::string texts[] = {
      "<ul type=\"circle><li>a", "a<!-- b <br> c", "a <b c=\"d", "<ol start=", "<ol start=\"",
      "<li value=", "\"", "<", "<!--", "-->", "</ul></ol></li>", "&quot", "<p", "<h1>",
      std::string("a\0<br>b", 7),
  };
  for (const std::string& text : texts) ExpectBounded(text, text);
  // An unterminated comment takes the rest of the input, so only the text before it remains.
  EXPECT_EQ(skin::RichTextLines("a<!-- b", 57), std::vector<std::wstring>{L"a"});
  // An unterminated quote outside a tag runs to the end and keeps its contents, "<br>" included,
  // as plain text.
  EXPECT_EQ(skin::RichTextLines("a \"b <br> c", 57), std::vector<std::wstring>{L"a \"b <br> c"});
  // A quote opened inside a tag also runs to the end, so everything after "<b" is swallowed with
  // the tag.
  EXPECT_EQ(skin::RichTextLines("a <b c=\"d>e", 57), std::vector<std::wstring>{L"a "});
}

TEST(RichTextDamage, DeepListsIndentNoDeeperThanTheLimit) {
  // Each list level indents by two spaces ("  1." at the first level, four spaces at the second),
  // so capping the depth caps the indent.
  const size_t deepest = 2 * skin::kRichMaxListDepth;
  // The last opener also carries a start value beyond 32-bit range.
  for (const char* open : {"<ol><li>x", "<ul><li>x", "<ul>", "<li><ol start=99999999999>"}) {
    const std::string text = Repeat(open, 100000) + "y" + Repeat("</ol></ul>", 100000) + "z";
    ExpectBounded(text, open);
    size_t indent = 0;
    // The indent is the count of leading spaces. Lines of only spaces, such as the indent a list's
    // end emits, give npos and are skipped.
    skin::RenderRichTextLines(text, 57, [&indent](const std::wstring& line) {
      const size_t spaces = line.find_first_not_of(L' ');
      if (spaces != std::wstring::npos && spaces > indent) indent = spaces;
    });
    EXPECT_LE(indent, deepest) << open;
  }
}

TEST(RichTextDamage, AMegabyteWithoutASpaceIsCutIntoLinesAndKeptWhole) {
  const std::string text(kMegabyte, 'x');
  const std::vector<std::wstring> lines = skin::RichTextLines(text, 57);
  std::wstring joined;
  for (const std::wstring& line : lines) {
    EXPECT_LE(line.size(), skin::kRichMaxLineUnits);
    joined += line;
  }
  EXPECT_EQ(joined, std::wstring(kMegabyte, L'x'));
  // Each line holds at most kRichMaxLineUnits units, so the megabyte needs about that many lines.
  // The + 2 allows a partial last line and one more.
  EXPECT_LE(lines.size(), kMegabyte / skin::kRichMaxLineUnits + 2);
}

TEST(RichTextDamage, AFloodOfBreaksStopsAtTheLineLimit) {
  // 262144 breaks, far more than kRichMaxLines, so rendering must stop exactly at the limit and
  // report the text as not whole.
  const std::string text = Repeat("<br>", kMegabyte / 4);
  const Measure m = Render(text, 57);
  EXPECT_FALSE(m.whole);
  EXPECT_EQ(m.lines, skin::kRichMaxLines);
}

TEST(RichTextDamage, AMegabyteOfEntitiesAndSurrogatesKeepsLinesShort) {
  // Four UTF-8 bytes that become one surrogate pair in UTF-16.
  const std::string emoji = "\xF0\x9F\x98\x80";
  // The malformed byte first puts the pairs off the even places where
  // lines are cut.
  const std::string texts[] = {Repeat("&lt;", kMegabyte / 4), Repeat("<center>", kMegabyte / 8),
                               "\xFF" + Repeat(emoji, kMegabyte / 4), Repeat("\xFF\xC3", kMegabyte / 2)};
  for (const std::string& text : texts) {
    ExpectBounded(text, text.substr(0, 8));
    // A line ending in a high surrogate (0xD800 to 0xDBFF) would mean a cut split a pair.
    skin::RenderRichTextLines(text, 57, [](const std::wstring& line) {
      const wchar_t last = line.empty() ? L'\0' : line.back();
      EXPECT_FALSE(last >= 0xD800 && last <= 0xDBFF);
    });
  }
}

}  // namespace
