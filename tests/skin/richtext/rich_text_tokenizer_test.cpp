// The rich-text tokenizer: longest match over its table, text runs up to
// the next registered token, quoted strings and comments with their end
// tokens (or the end of the input), and stepping back over the last 16.
#include "skin/richtext/rich_text_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using skin::CRichTextTokenizer;
using skin::RichToken;

using Tokens = std::vector<std::pair<int, std::string>>;

// Every token up to the end as its type and its whole text.
Tokens Read(const std::string& text) {
  // Whole gives a token's full text, delimiters included; the loop ends at the first kRichEnd.
  CRichTextTokenizer tokenizer(text);
  Tokens tokens;
  for (RichToken t = tokenizer.Next(); t.type != skin::kRichEnd; t = tokenizer.Next())
    tokens.emplace_back(t.type, std::string(tokenizer.Whole(t)));
  return tokens;
}

// Types are the tokenizer's numbers. -1 marks a text run, as "d" and "Br" show.
struct Case {
  const char* name;
  std::string text;
  Tokens tokens;
};

TEST(RichTextTokenizer, FindsTheLongestTokenAndTextRunsBetween) {
  // Matching is longest first, so "<br/>" is one token rather than "<br" plus "/>". "<Br>" is not
  // in the table and falls apart into "<", "Br", ">".
  const Case cases[] = {
      {"three forms of a break", "<br><br/><BR><Br>",
       {{24, "<br>"}, {24, "<br/>"}, {24, "<BR>"}, {3, "<"}, {-1, "Br"}, {4, ">"}}},
      {"a break with a space is another tag", "<br />",
       {{3, "<"}, {-1, "br"}, {2, " "}, {4, "/>"}}},
      {"list tags and attributes", "<ol start=3><li value=\"7\">",
       {{5, "<ol"}, {2, " "}, {15, "start="}, {-1, "3"}, {4, ">"}, {13, "<li"}, {2, " "},
        {16, "value="}, {1, "\"7\""}, {4, ">"}}},
      {"a quote holds what would be tokens", "\"a <b> c\" d",
       {{1, "\"a <b> c\""}, {2, " "}, {-1, "d"}}},
      {"an unterminated quote runs to the end", "x\"open <br>", {{-1, "x"}, {1, "\"open <br>"}}},
      {"a comment is skipped", "x<!-- <br> -->y", {{-1, "x"}, {-1, "y"}}},
      {"an unterminated comment takes the rest", "x<!-- y<br>", {{-1, "x"}}},
      {"entities, known and unknown", "&lt;&gt;&quot;&amp;&nbsp;",
       {{19, "&lt;"}, {20, "&gt;"}, {21, "&quot;"}, {-1, "&amp;&nbsp;"}}},
      {"headings and their ends", "<h1></h1><h6></h6><h7>",
       {{26, "<h1>"}, {32, "</h1>"}, {31, "<h6>"}, {32, "</h6>"}, {3, "<"}, {-1, "h7"}, {4, ">"}}},
      {"paragraph and centre", "<p class=x></p><center>",
       {{9, "<p"}, {2, " "}, {-1, "class=x"}, {4, ">"}, {10, "</p>"}, {7, "<center>"}}},
      {"token prefixes inside words stay text", "a-b/c st-->\n",
       {{-1, "a-b/c"}, {2, " "}, {-1, "st"}, {23, "-->"}, {25, "\n"}}},
      {"the input ends at its first NUL", std::string("ab\0<br>", 7), {{-1, "ab"}}},
  };
  // Each case compares the full token list and names the case on failure.
  for (const Case& c : cases) EXPECT_EQ(Read(c.text), c.tokens) << c.name;
}

TEST(RichTextTokenizer, QuotedStringsAndCommentsCarryTheirContent) {
  const std::string text = "\"inside\" <!--note--> \"open";
  CRichTextTokenizer tokenizer(text);
  RichToken quoted = tokenizer.Next();
  // Content strips the quotes. For the unterminated quote below, it runs to the end of the input.
  EXPECT_EQ(tokenizer.Content(quoted), "inside");
  EXPECT_EQ(tokenizer.Next().type, skin::kRichSpace);
  // The comment between the two spaces yields no token, so the spaces arrive as two separate space
  // tokens.
  EXPECT_EQ(tokenizer.Next().type, skin::kRichSpace);  // the comment left no token
  RichToken open = tokenizer.Next();
  EXPECT_EQ(tokenizer.Content(open), "open");
  EXPECT_EQ(tokenizer.Next().type, skin::kRichEnd);
  // Next keeps returning kRichEnd once the input is used up.
  EXPECT_EQ(tokenizer.Next().type, skin::kRichEnd);
}

TEST(RichTextTokenizer, StepsBackOverTheLastSixteenTokensOnly) {
  std::string text;
  // Forty tokens: word k at index 2k, with its space after it at index 2k + 1.
  for (int i = 0; i < 20; ++i) text += "w" + std::to_string(i) + " ";
  CRichTextTokenizer tokenizer(text);
  // Nothing has been read yet, so there is nothing to step back over.
  EXPECT_FALSE(tokenizer.PushBack());
  std::vector<std::string> first;
  for (size_t i = 0; i < 24; ++i) first.emplace_back(tokenizer.Whole(tokenizer.Next()));
  // The ring holds the last kRingSize (16) tokens, so 16 steps back succeed and the 17th fails.
  for (size_t i = 0; i < CRichTextTokenizer::kRingSize; ++i) EXPECT_TRUE(tokenizer.PushBack());
  EXPECT_FALSE(tokenizer.PushBack());
  // Tokens 8 to 23 come again in their first order; token 24 is then "w12".
  for (size_t i = 24 - CRichTextTokenizer::kRingSize; i < 24; ++i)
    EXPECT_EQ(tokenizer.Whole(tokenizer.Next()), first[i]);
  EXPECT_EQ(tokenizer.Whole(tokenizer.Next()), "w12");
}

}  // namespace
