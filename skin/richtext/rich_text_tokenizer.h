// The tokenizer of the HTML subset that licences and message-box texts
// use: the longest registered token at each place of the UTF-8 bytes,
// found over a byte trie, or else a run of plain text. Portable C++ (no
// system headers), so its benchmark also builds natively.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace skin {

// Token types; the gaps are types no token carries.
enum RichTokenType : int16_t {
  kRichEnd = -2,            // end of the input
  kRichText = -1,           // a run of text between registered tokens
  kRichQuoted = 1,          // a double-quoted string, both quotes included
  kRichSpace = 2,           // " "
  kRichTagStart = 3,        // "<" of any other tag
  kRichTagEnd = 4,          // ">" or "/>"
  kRichOrderedList = 5,     // "<ol"
  kRichOrderedListEnd = 6,  // "</ol>"
  kRichCenter = 7,          // "<center>"
  kRichParagraph = 9,       // "<p"
  kRichParagraphEnd = 10,   // "</p>"
  kRichUnorderedList = 11,  // "<ul"
  kRichUnorderedListEnd = 12,
  kRichItem = 13,           // "<li"
  kRichItemEnd = 14,        // "</li>"
  kRichStartAttribute = 15, // "start="
  kRichValueAttribute = 16, // "value="
  kRichTypeAttribute = 17,  // "type="
  kRichStyleAttribute = 18, // "style="
  kRichLessThan = 19,       // "&lt;"
  kRichGreaterThan = 20,    // "&gt;"
  kRichQuoteEntity = 21,    // "&quot;"
  kRichComment = 22,        // "<!--" up to "-->": never returned, skipped
  kRichCommentEnd = 23,     // "-->"
  kRichBreak = 24,          // "<br>", "<br/>", "<BR>"
  kRichLineFeed = 25,       // "\n"
  kRichHeading1 = 26,       // "<h1>" .. "<h6>" are 26 .. 31
  kRichHeading6 = 31,
  kRichHeadingEnd = 32,     // "</h1>" .. "</h6>"
};

struct RichToken {
  int16_t type = kRichEnd;
  // The whole token in the input: for a quoted string both quotes.
  size_t start = 0;
  size_t length = 0;
  // A token with an end token: the bytes between the two (to the end of
  // the input when the end token is missing); else the whole token.
  size_t contentStart = 0;
  size_t contentLength = 0;
};

// The token table as a byte trie, built once per process on first use.
class CRichTokenTrie {
 public:
  struct Match {
    int16_t type = 0;     // 0: no registered token starts here
    int16_t endType = 0;  // the end token's type, 0 when it has none
    size_t length = 0;
  };

  static const CRichTokenTrie& Instance();
  // The longest registered token at the start of bytes: one step per byte.
  Match LongestAt(std::string_view bytes) const;
  // The text of the token of type (its first form), empty when unknown.
  static std::string_view TextOf(int16_t type);

 private:
  struct Node {
    std::array<uint16_t, 256> child{};  // 0: no child (the root is no child)
    int16_t type = 0;
    int16_t endType = 0;
    uint8_t length = 0;
  };
  CRichTokenTrie();
  void Add(std::string_view text, int16_t type, int16_t endType);

  std::array<Node, 128> nodes_;
  size_t used_ = 1;
};

// Tokens of one input, the last kRingSize of them kept so that the reader
// can step back and read them again.
class CRichTextTokenizer {
 public:
  static const size_t kRingSize = 16;

  // text must outlive the tokenizer; it ends at its size or its first NUL.
  explicit CRichTextTokenizer(std::string_view text);
  // The next token; kRichEnd again and again once the input is used up.
  RichToken Next();
  // Steps back one token, so that Next returns it again. False when the
  // ring holds no earlier token (at most kRingSize steps back).
  bool PushBack();
  std::string_view Text() const { return text_; }
  std::string_view Whole(const RichToken& token) const { return text_.substr(token.start, token.length); }
  std::string_view Content(const RichToken& token) const {
    return text_.substr(token.contentStart, token.contentLength);
  }

 private:
  RichToken Scan();
  RichToken ScanOne();
  size_t TextRunEnd(size_t from) const;

  std::string_view text_;
  const CRichTokenTrie& trie_;
  size_t cursor_ = 0;
  std::array<RichToken, kRingSize> ring_{};
  size_t produced_ = 0;  // tokens scanned so far; token i sits at ring_[i % kRingSize]
  size_t back_ = 0;      // how many of them Next returns again before scanning
};

}  // namespace skin
