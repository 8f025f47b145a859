// The rich-text renderer on a table of texts: breaks, wrapping and the
// trailing space, paragraphs, headings, lists with their attributes,
// entities, unknown tags, comments, and a licence answer made ready first.
#include "skin/richtext/rich_text_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "skin/richtext/licence_text.h"

namespace {

using Lines = std::vector<std::wstring>;

// The terms page's line length.
const int kTerms = 57;

// The bullet follows the indent directly, with no space before the item text.
std::wstring Bulleted(const std::wstring& indent, const std::wstring& text) {
  return indent + skin::kRichBullet + text;
}

// length is the line length in UTF-16 units, and lines is the whole expected output.
struct Case {
  const char* name;
  std::string text;
  int length;
  Lines lines;
  // text is a licence answer from the server, made ready before rendering.
  bool licenceAnswer = false;
};

// A licence answer is prepared first and then turned back into UTF-8, since RichTextLines takes
// bytes. A refused answer gives a marker line that matches no expected output.
Lines Render(const Case& c) {
  if (!c.licenceAnswer) return skin::RichTextLines(c.text, c.length);
  std::wstring licence;
  if (!skin::PrepareLicenceText(c.text, nullptr, &licence)) return {L"(not a licence)"};
  return skin::RichTextLines(core::WideToUtf8(licence), c.length);
}

TEST(RichText, RendersTheTextsOfLicencesAndMessageBoxes) {
  // Ordered items are numbered from start or value and each ends with an empty line. In "lengths
  // count UTF-16 units", "ä" takes one unit and the emoji two, so three of the four units are used
  // and "x" wraps.
  const Case cases[] = {
      {"break tag", "a<br>b", kTerms, {L"a", L"b"}},
      {"empty lines of breaks stay", "a<br/><BR>b", kTerms, {L"a", L"", L"b"}},
      {"the space that wraps stays at the end", "one two", 5, {L"one ", L"two"}},
      {"both words fit", "one two", 8, {L"one two"}},
      {"a space at the wrap is dropped", "one two", 4, {L"one", L"two"}},
      {"a long word stays whole on its own line", "ab abcdefghij c", 5,
       {L"ab ", L"abcdefghij", L"c"}},
      {"leading spaces are dropped", "   lead", kTerms, {L"lead"}},
      {"ordered list with start", "<ol start=\"3\"><li>x</li><li>y</li></ol>", kTerms,
       {L"  3. x", L"", L"  4. y", L""}},
      {"ordered list with an unquoted start and an item value",
       "<ol start=-2><li>x<li value=10>y</li><li>z</ol>", kTerms,
       {L"  -2. x", L"", L"  10. y", L"", L"  11. z", L""}},
      {"list nested in an item", "<ol><li>a<ul><li>b</li><li>c</li></ul></li></ol>", kTerms,
       {L"  1. a", Bulleted(L"    ", L"b"), Bulleted(L"    ", L"c"), L""}},
      {"unordered list without bullets", "<ul style=\"list-style: none\"><li>a</li><li>b</li></ul>",
       kTerms, {L"  a", L"", L"  b", L""}},
      {"circle and square bullets", "<ul type=circle><li>a<li type=\"square\">b</ul>", kTerms,
       {Bulleted(L"  ", L"a"), L"", Bulleted(L"  ", L"b"), L""}},
      {"a line feed after the marker is no line; the list's end emits the indent", "<ul><li>\nitem\n</li></ul>", kTerms,
       {Bulleted(L"  ", L"item"), L"  ", L""}},
      {"items outside lists are dropped", "<li>a</li>", kTerms, {L"a"}},
      {"entities and an unknown tag", "&lt;b&gt; &quot;q&quot; <b class=\"x>y\">bold</b> &amp;",
       kTerms, {L"<b> \"q\" bold &amp;"}},
      {"comment", "<!-- a <b>comment</b> -->word", kTerms, {L"word"}},
      {"heading then text", "<h1>Title</h1>Body text", kTerms, {L"Title", L"", L"Body text"}},
      {"each paragraph start ends a line", "<p align=left>one</p><p>two</p>", kTerms, {L"", L"one", L"", L"two"}},
      {"centre hint", "<center>mid", kTerms, {L"   mid"}},
      {"quoted words keep their quotes", "say \"hi there\" now", kTerms, {L"say \"hi there\" now"}},
      {"lengths count UTF-16 units", "\xC3\xA4\xF0\x9F\x98\x80 x", 4,
       {L"\u00E4\U0001F600", L"x"}},
      {"licence with a break and a non-breaking space",
       "<LICENSE>First&amp;nbsp;phrase&lt;br/&gt;second phrase</LICENSE>", kTerms,
       {L"First phrase", L"second phrase"}, true},
      {"licence as character data inside an answer",
       "<answer><LICENSE><![CDATA[A&nbsp;B<br/><br/>C]]></LICENSE></answer>", kTerms,
       {L"A B", L"C"}, true},
  };
  // Compares the whole line vector and names the case on failure.
  for (const Case& c : cases) EXPECT_EQ(Render(c), c.lines) << c.name;
}

}  // namespace
