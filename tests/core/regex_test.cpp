/*
 * Tests CRegex against std::regex in its default ECMAScript mode: every replace case must match
 * what std::regex_replace gives, malformed patterns and those with lookarounds, back-references or
 * oversized counts must be refused, and patterns that are hostile to backtracking must finish on a
 * 200000-character text. Each test compiles a fresh CRegex and checks ReplaceAll.
 */
#include "core/regex.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using core::CRegex;

namespace {

// format uses the ECMAScript replacement syntax, with $&, $1, $`, $' and $$.
struct ReplaceCase {
  const char* pattern;
  const char* text;
  const char* format;
};

// Each case is checked against the standard library's ECMAScript replace,
// which the request log's masks were written for.
const ReplaceCase kReplaceCases[] = {
    {"password=[^&]*", "user=a&password=secret&x=1", "password=***"},
    {"(user|pass)=([^&]*)", "user=bob&pass=pw&z=9", "$1=<$2>"},
    {"\"token\":\\s*\"[^\"]*\"", "{\"token\": \"abc\", \"n\": 1}", "\"token\":\"-\""},
    {"a*", "baaac", "<$&>"},
    {"a*?", "aa", "<$&>"},
    {"x*", "ab", "-"},
    {"(a)|b", "ab", "[$1]"},
    {"a|ab", "abab", "($&)"},
    {"(a+)(b+)?", "aab ab a", "$2$1"},
    {"\\d{2,3}", "1 12 123 1234 12345", "#"},
    {"\\d{2,}", "1 12 123456", "#"},
    {"\\w+@\\w+\\.com", "mail bob@host.com now", "$`|$'"},
    {"\\bcat\\b", "cat concat cat.", "dog"},
    {"\\Bo\\B", "foo boo o", "0"},
    {"^\\s+|\\s+$", "  trim me  ", ""},
    {"[a-c-]+", "xa-bcy-", "_"},
    {"[^\\d\\s]+", "12 ab 3c", "$$"},
    {"(?:ab)+", "abababx", "$&$&"},
    {".+", "line one\nline two\r\nend", "L"},
    {"\\x41\\t\\u0042", "A\tB", "ok"},
    {"[\\]\\-]", "a]b-c", "!"},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "abcdefghijk", "$11$10$1$12$0"},
    {"(x)?y", "y xy", "[$1]"},
    {"a{0}b", "ab b", "+"},
    {"(a|b)*c", "abac c", "<$1>"},
    {"", "abc", "-"},
    {"$", "abc", "!"},
    {"ab", "", "never"},
    {"a", "a$b", "$"},
    {"a", "aXa", "$9$&$"},
};

TEST(Regex, ReplacesAsTheEcmaScriptReplaceDoes) {
  for (const ReplaceCase& c : kReplaceCases) {
    CRegex regex;
    ASSERT_TRUE(regex.Compile(c.pattern)) << c.pattern;
    // std::regex and regex_replace default to ECMAScript rules for both the pattern and the
    // format, so the standard library gives the expected text.
    const std::string expected = std::regex_replace(std::string(c.text), std::regex(c.pattern), c.format);
    EXPECT_EQ(regex.ReplaceAll(c.text, c.format), expected)
        << "pattern " << c.pattern << " text " << c.text << " format " << c.format;
  }
}

TEST(Regex, PatternsThatCannotRunInLinearTimeOrAreMalformedAreRefused) {
  // Besides malformed syntax, the list holds a count above 1000, nested counts of 999 by 999,
  // lookarounds, back-references and a deep nesting of groups.
  const char* refused[] = {
      "(a",      "a)",       "*a",        "a**",       "+",          "a{2,1}",   "a{",
      "a{1",     "a{x}",     "[b-a]",     "[abc",      "\\",         "(?=a)",    "(?!a)",
      "(?<=a)b", "(a)\\1",   "\\2",       "^*",        "\\b+",       "\\xZ1",    "\\c1",
      "a{1001}", "(a{999}){999}", "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((x))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))",
  };
  for (const char* pattern : refused) {
    CRegex regex;
    EXPECT_FALSE(regex.Compile(pattern)) << pattern;
    // A refused pattern matches nothing.
    EXPECT_EQ(regex.ReplaceAll("aaa", "b"), "aaa") << pattern;
  }
}

// Patterns that make a backtracking matcher take exponential time or run
// out of stack finish here on a long text.
TEST(Regex, HostilePatternsOnLongTextsFinish) {
  const std::string as(200000, 'a');
  CRegex nested;
  ASSERT_TRUE(nested.Compile("(a*)*b"));
  // The text has no b, so nothing matches and it comes back whole.
  EXPECT_EQ(nested.ReplaceAll(as, "x"), as);
  CRegex alternatives;
  ASSERT_TRUE(alternatives.Compile("(a|aa)+$"));
  // The whole text is one match, and $1 holds the last iteration's capture, "a", so 200000
  // characters become "<a>".
  EXPECT_EQ(alternatives.ReplaceAll(as, "<$1>"), "<a>");
  CRegex empty;
  ASSERT_TRUE(empty.Compile("(?:)*"));
  // The empty group matches the empty string at each of the three positions of "ab", giving
  // ".a.b.".
  EXPECT_EQ(empty.ReplaceAll("ab", "."), ".a.b.");
}

}  // namespace
