/*
 * Splits the input into tokens by walking one shared byte trie built from the form table. At each
 * place the longest registered form wins, and bytes where no form starts are grouped into a text
 * run. Next scans lazily and skips comments. It records each token it returns in a ring, so a
 * reader can PushBack and read up to kRingSize of them again.
 */
#include "skin/richtext/rich_text_tokenizer.h"

namespace skin {
namespace {

// One spelling of a token. A nonzero endType makes the token reach past its own text to the next
// occurrence of the first form of endType.
struct TokenForm {
  std::string_view text;
  int16_t type;
  int16_t endType;
};

// Matching is byte-exact; a type may have several forms, the first of which
// is the one an end token is searched by.
const TokenForm kTokenForms[] = {
    {"\"", kRichQuoted, kRichQuoted},
    {" ", kRichSpace, 0},
    {"<", kRichTagStart, 0},
    {">", kRichTagEnd, 0},
    {"/>", kRichTagEnd, 0},
    {"<ol", kRichOrderedList, 0},
    {"</ol>", kRichOrderedListEnd, 0},
    {"<center>", kRichCenter, 0},
    {"<p", kRichParagraph, 0},
    {"</p>", kRichParagraphEnd, 0},
    {"<ul", kRichUnorderedList, 0},
    {"</ul>", kRichUnorderedListEnd, 0},
    {"<li", kRichItem, 0},
    {"</li>", kRichItemEnd, 0},
    {"start=", kRichStartAttribute, 0},
    {"value=", kRichValueAttribute, 0},
    {"type=", kRichTypeAttribute, 0},
    {"style=", kRichStyleAttribute, 0},
    {"&lt;", kRichLessThan, 0},
    {"&gt;", kRichGreaterThan, 0},
    {"&quot;", kRichQuoteEntity, 0},
    {"<!--", kRichComment, kRichCommentEnd},
    {"-->", kRichCommentEnd, 0},
    {"<br>", kRichBreak, 0},
    {"<br/>", kRichBreak, 0},
    {"<BR>", kRichBreak, 0},
    {"\n", kRichLineFeed, 0},
    {"<h1>", kRichHeading1, 0},
    {"<h2>", kRichHeading1 + 1, 0},
    {"<h3>", kRichHeading1 + 2, 0},
    {"<h4>", kRichHeading1 + 3, 0},
    {"<h5>", kRichHeading1 + 4, 0},
    {"<h6>", kRichHeading6, 0},
    {"</h1>", kRichHeadingEnd, 0},
    {"</h2>", kRichHeadingEnd, 0},
    {"</h3>", kRichHeadingEnd, 0},
    {"</h4>", kRichHeadingEnd, 0},
    {"</h5>", kRichHeadingEnd, 0},
    {"</h6>", kRichHeadingEnd, 0},
};

}  // namespace

const CRichTokenTrie& CRichTokenTrie::Instance() {
  static const CRichTokenTrie trie;
  return trie;
}

CRichTokenTrie::CRichTokenTrie() {
  for (const TokenForm& form : kTokenForms) Add(form.text, form.type, form.endType);
}

// Walks the path of text from the root and adds nodes where it is missing. The last node takes the
// type, so a later form with the same text would replace an earlier one.
void CRichTokenTrie::Add(std::string_view text, int16_t type, int16_t endType) {
  size_t node = 0;
  for (unsigned char byte : text) {
    uint16_t& next = nodes_[node].child[byte];
    // The table above fits the node array; a form that would not is left out.
    if (!next && used_ == nodes_.size()) return;
    // Node 0 is the root and 0 also means no child, so new nodes are numbered from 1.
    if (!next) next = static_cast<uint16_t>(used_++);
    node = next;
  }
  nodes_[node].type = type;
  nodes_[node].endType = endType;
  nodes_[node].length = static_cast<uint8_t>(text.size());
}

CRichTokenTrie::Match CRichTokenTrie::LongestAt(std::string_view bytes) const {
  Match best;
  size_t node = 0;
  for (unsigned char byte : bytes) {
    node = nodes_[node].child[byte];
    if (!node) break;
    // Remembers the deepest node that ends a form, so the longest form wins. At "</p>" the walk
    // passes "<" (kRichTagStart, length 1) and ends on kRichParagraphEnd with length 4. At "</b>"
    // it stops at "b" and keeps kRichTagStart with length 1.
    if (nodes_[node].type) best = {nodes_[node].type, nodes_[node].endType, nodes_[node].length};
  }
  return best;
}

std::string_view CRichTokenTrie::TextOf(int16_t type) {
  for (const TokenForm& form : kTokenForms) {
    if (form.type == type) return form.text;
  }
  return std::string_view();
}

CRichTextTokenizer::CRichTextTokenizer(std::string_view text)
    : text_(text.substr(0, text.find('\0'))), trie_(CRichTokenTrie::Instance()) {}

RichToken CRichTextTokenizer::Next() {
  // Replays from the ring. With produced_ 5 and back_ 2 it returns token 3 from slot 3, then token
  // 4, then scans again.
  if (back_ > 0) return ring_[(produced_ - back_--) % kRingSize];
  RichToken token = Scan();
  ring_[produced_++ % kRingSize] = token;
  return token;
}

bool CRichTextTokenizer::PushBack() {
  // A step past kRingSize would reach a slot that a newer token has already overwritten.
  if (back_ >= produced_ || back_ >= kRingSize) return false;
  ++back_;
  return true;
}

RichToken CRichTextTokenizer::Scan() {
  for (;;) {
    RichToken token = ScanOne();
    // Ends because each non-end ScanOne consumes at least one byte, and at the end it returns
    // kRichEnd.
    if (token.type != kRichComment) return token;
  }
}

// One token at the cursor, comments included.
RichToken CRichTextTokenizer::ScanOne() {
  RichToken token;
  token.start = cursor_;
  if (cursor_ >= text_.size()) return token;
  const CRichTokenTrie::Match match = trie_.LongestAt(text_.substr(cursor_));
  if (!match.type) {
    token.type = kRichText;
    // Searching from one byte later guarantees progress. Forms are found even inside words, so
    // "xstart=" gives text "x" and then kRichStartAttribute.
    cursor_ = TextRunEnd(cursor_ + 1);
  } else {
    token.type = match.type;
    cursor_ += match.length;
  }
  token.contentStart = match.endType ? cursor_ : token.start;
  // For example, with the input "ab"c (both quotes included) the content is ab at 1 with length 2.
  // The cursor ends at 4, after the closing quote, so the whole token is 4 bytes.
  if (match.endType) {
    // Up to and including the end token; without one, to the end.
    const size_t end = text_.find(CRichTokenTrie::TextOf(match.endType), cursor_);
    const size_t contentEnd = end == std::string_view::npos ? text_.size() : end;
    token.contentLength = contentEnd - cursor_;
    cursor_ = end == std::string_view::npos
                  ? text_.size()
                  : end + CRichTokenTrie::TextOf(match.endType).size();
  }
  token.length = cursor_ - token.start;
  if (!match.endType) token.contentLength = token.length;
  return token;
}

// The first place at or after from where a registered token starts.
size_t CRichTextTokenizer::TextRunEnd(size_t from) const {
  // Every registered form ends a run, so spaces, quotes, "<" and line feeds split text into words.
  for (size_t at = from; at < text_.size(); ++at) {
    if (trie_.LongestAt(text_.substr(at)).type) return at;
  }
  return text_.size();
}

}  // namespace skin
