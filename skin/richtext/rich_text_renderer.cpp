#include "skin/richtext/rich_text_renderer.h"

#include <cstdint>
#include <limits>

#include "skin/richtext/rich_text_tokenizer.h"

namespace skin {

const wchar_t kRichBullet[] = L"\u2022 ";

namespace {

const size_t kIndentPerList = 2;
const wchar_t kCenterText[] = L"   ";
const wchar_t kReplacementCharacter = 0xFFFD;

bool IsBlank(std::wstring_view line) {
  return line.find_first_not_of(L' ') == std::wstring_view::npos;
}

std::wstring TrimSpaces(std::wstring_view line) {
  const size_t first = line.find_first_not_of(L' ');
  if (first == std::wstring_view::npos) return std::wstring();
  return std::wstring(line.substr(first, line.find_last_not_of(L' ') - first + 1));
}

// An optional "-" and decimal digits, held to the range of int32; anything
// else reads as 0.
int32_t ReadNumber(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  int64_t value = 0;
  for (size_t at = negative ? 1 : 0; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// The code point of the UTF-8 sequence at bytes[at], and its length; a
// malformed sequence (overlong, a surrogate, cut short) is one byte of
// U+FFFD, as the system conversion shows it.
uint32_t DecodeUtf8(std::string_view bytes, size_t at, size_t* length) {
  const uint8_t lead = static_cast<uint8_t>(bytes[at]);
  *length = 1;
  if (lead < 0x80) return lead;
  const size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (size == 0 || lead > 0xF4 || at + size > bytes.size()) return kReplacementCharacter;
  uint32_t code = lead & (0x7F >> size);
  for (size_t i = 1; i < size; ++i) {
    const uint8_t next = static_cast<uint8_t>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return kReplacementCharacter;
    code = code << 6 | (next & 0x3F);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return kReplacementCharacter;
  *length = size;
  return code;
}

// Appends utf8 to out as UTF-16 code units.
void AppendUtf8(std::string_view utf8, std::wstring* out) {
  for (size_t at = 0, length = 0; at < utf8.size(); at += length) {
    const uint32_t code = DecodeUtf8(utf8, at, &length);
    if (code < 0x10000) {
      out->push_back(static_cast<wchar_t>(code));
    } else {
      out->push_back(static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10)));
      out->push_back(static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
  }
}

// How much of text fits into room units without parting a surrogate pair.
size_t PieceLength(std::wstring_view text, size_t room) {
  size_t length = text.size() < room ? text.size() : room;
  const wchar_t last = length ? text[length - 1] : 0;
  if (length > 1 && length < text.size() && last >= 0xD800 && last <= 0xDBFF) --length;
  return length;
}

struct ListLevel {
  bool ordered;
  int32_t counter;
  std::wstring bullet;
};

// The line state and list stack of one rendering.
class CRenderer {
 public:
  CRenderer(std::string_view utf8, int maxLineLength, const RichLineSink& sink)
      : tokens_(utf8), maxLength_(maxLineLength > 0 ? static_cast<size_t>(maxLineLength) : 0),
        sink_(sink) {}
  bool Run();

 private:
  void OnToken(const RichToken& token);
  void OnWord(std::wstring_view word);
  void Append(std::wstring_view text);
  void Emit(const std::wstring& line);
  void EmitAndRestart();
  void EndBlock(bool heading);
  void SkipTag();
  template <class Attribute>
  void ReadAttributes(Attribute attribute);
  bool ReadValue(std::string_view* value);
  void OpenList(bool ordered);
  void CloseList();
  void OpenItem();

  CRichTextTokenizer tokens_;
  const size_t maxLength_;
  const RichLineSink& sink_;
  std::wstring line_;
  std::wstring indent_;
  std::wstring markerLine_;  // the marker-only line of the current item, trimmed
  std::vector<ListLevel> lists_;
  size_t listsTooDeep_ = 0;  // lists opened past kRichMaxListDepth and not yet closed
  size_t lineCount_ = 0;
  bool full_ = false;
  std::wstring word_;
};

bool CRenderer::Run() {
  for (RichToken token = tokens_.Next(); token.type != kRichEnd && !full_; token = tokens_.Next())
    OnToken(token);
  if (!line_.empty() && line_ != indent_) Emit(line_);
  return !full_;
}

void CRenderer::OnToken(const RichToken& token) {
  switch (token.type) {
    case kRichSpace: if (!IsBlank(line_)) OnWord(L" "); return;
    case kRichTagStart: SkipTag(); return;
    case kRichLessThan: Append(L"<"); return;
    case kRichGreaterThan: Append(L">"); return;
    case kRichQuoteEntity: Append(L"\""); return;
    case kRichCenter: Append(kCenterText); return;
    case kRichParagraph: SkipTag(); EmitAndRestart(); return;
    case kRichParagraphEnd: case kRichLineFeed: EndBlock(false); return;
    case kRichHeadingEnd: EndBlock(true); return;
    case kRichBreak: EmitAndRestart(); return;
    case kRichOrderedList: OpenList(true); return;
    case kRichUnorderedList: OpenList(false); return;
    case kRichOrderedListEnd: case kRichUnorderedListEnd: CloseList(); return;
    case kRichItem: OpenItem(); return;
    case kRichItemEnd: return;
    default: break;
  }
  if (token.type >= kRichHeading1 && token.type <= kRichHeading6) return EndBlock(false);
  // Text, quoted strings with their quotes, and the tokens that mean
  // something only inside a tag ("start=", a stray ">") are words.
  word_.clear();
  AppendUtf8(tokens_.Whole(token), &word_);
  OnWord(word_);
}

// A word that would fill the line goes on the next one; a space that
// would is dropped.
void CRenderer::OnWord(std::wstring_view word) {
  if (line_.size() + word.size() >= maxLength_) {
    EmitAndRestart();
    if (word == L" ") return;
  }
  Append(word);
}

// Appends text, holding every line to kRichMaxLineUnits.
void CRenderer::Append(std::wstring_view text) {
  while (!text.empty() && !full_) {
    if (line_.size() + text.size() <= kRichMaxLineUnits) {
      line_.append(text);
      return;
    }
    if (line_.size() > indent_.size()) {
      EmitAndRestart();
      continue;
    }
    const size_t piece = PieceLength(text, kRichMaxLineUnits - line_.size());
    line_.append(text.substr(0, piece));
    text.remove_prefix(piece);
  }
}

void CRenderer::Emit(const std::wstring& line) {
  if (full_) return;
  sink_(line);
  full_ = ++lineCount_ >= kRichMaxLines;
}

void CRenderer::EmitAndRestart() {
  Emit(line_);
  line_ = indent_;
}

// The end of a paragraph, a heading's start or end, a line feed: ends the
// line unless nothing but an item's marker stands on it.
void CRenderer::EndBlock(bool heading) {
  const std::wstring trimmed = TrimSpaces(line_);
  if (trimmed.empty() || trimmed == markerLine_) return;
  EmitAndRestart();
  if (heading) Emit(std::wstring());
}

// Skips the rest of a tag, its attributes included.
void CRenderer::SkipTag() {
  ReadAttributes([](int16_t, std::string_view) {});
}

// Reads a tag up to its end, handing each attribute that has a value to
// attribute (with the attribute's token type).
template <class Attribute>
void CRenderer::ReadAttributes(Attribute attribute) {
  for (;;) {
    const RichToken token = tokens_.Next();
    if (token.type == kRichTagEnd || token.type == kRichEnd) return;
    std::string_view value;
    if (token.type >= kRichStartAttribute && token.type <= kRichStyleAttribute && ReadValue(&value))
      attribute(token.type, value);
  }
}

// The value after an attribute name, quoted or not; false (and the token
// left for the tag's reader) when none follows.
bool CRenderer::ReadValue(std::string_view* value) {
  const RichToken token = tokens_.Next();
  if (token.type == kRichQuoted || token.type == kRichText) {
    *value = token.type == kRichQuoted ? tokens_.Content(token) : tokens_.Whole(token);
    return true;
  }
  tokens_.PushBack();
  return false;
}

void CRenderer::OpenList(bool ordered) {
  if (lists_.size() >= kRichMaxListDepth) {
    ++listsTooDeep_;
    SkipTag();
    return;
  }
  ListLevel list{ordered, 1, kRichBullet};
  ReadAttributes([&list](int16_t name, std::string_view value) {
    if (list.ordered && name == kRichStartAttribute) list.counter = ReadNumber(value);
    // "circle", "square" and any other type each have a slot of their own,
    // all holding the same bullet.
    if (!list.ordered && name == kRichTypeAttribute) list.bullet = kRichBullet;
    if (!list.ordered && name == kRichStyleAttribute &&
        (value == "list-style: none;" || value == "list-style: none"))
      list.bullet.clear();
  });
  lists_.push_back(list);
}

void CRenderer::CloseList() {
  indent_.clear();
  if (listsTooDeep_) {
    --listsTooDeep_;
    return;
  }
  if (lists_.empty()) return;
  lists_.pop_back();
  if (!lists_.empty()) return;
  Emit(line_);
  Emit(std::wstring());
  line_ = indent_;
}

void CRenderer::OpenItem() {
  if (lists_.empty()) return SkipTag();
  if (!IsBlank(line_)) {
    Emit(line_);
    if (lists_.size() == 1) Emit(std::wstring());
  }
  ListLevel& list = lists_.back();
  std::wstring bullet = list.bullet;
  ReadAttributes([&list, &bullet](int16_t name, std::string_view value) {
    if (list.ordered && name == kRichValueAttribute) list.counter = ReadNumber(value);
    if (!list.ordered && name == kRichTypeAttribute) bullet = kRichBullet;
  });
  indent_.assign(kIndentPerList * lists_.size(), L' ');
  line_ = indent_;
  if (list.ordered) {
    line_ += std::to_wstring(list.counter) + L". ";
    if (list.counter < std::numeric_limits<int32_t>::max()) ++list.counter;
  } else {
    line_ += bullet;
  }
  markerLine_ = TrimSpaces(line_);
}

}  // namespace

bool RenderRichTextLines(std::string_view utf8, int maxLineLength, const RichLineSink& sink) {
  return CRenderer(utf8, maxLineLength, sink).Run();
}

std::vector<std::wstring> RichTextLines(std::string_view utf8, int maxLineLength) {
  std::vector<std::wstring> lines;
  RenderRichTextLines(utf8, maxLineLength, [&lines](const std::wstring& line) { lines.push_back(line); });
  return lines;
}

}  // namespace skin
