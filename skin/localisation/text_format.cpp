#include "skin/localisation/text_format.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

namespace skin {
namespace {

// Widths and precisions above this are not formatted: a translation that
// asks for a million characters is broken, not a layout wish.
const int kMaxWidth = 99;
// Room for the longest fraction: 309 digits before the point, the point
// and kMaxWidth digits after it.
const size_t kFractionBufferSize = 512;
const int kDefaultFractionPrecision = 6;
const unsigned kDecimal = 10;
const unsigned kHexadecimal = 16;

// What a conversion takes; kNone for one that is not formatted.
enum class Slot { kNone, kWhole, kFraction, kText };

// The conversion characters of each slot and the length modifiers allowed
// with them, each between bars (so "||" allows none).
const struct {
  const wchar_t* types;
  Slot slot;
  const wchar_t* lengths;
} kSlots[] = {
    {L"diuxX", Slot::kWhole, L"||h|l|ll|I64|I32|z|"},
    {L"fFeEgG", Slot::kFraction, L"||l|L|"},
    {L"s", Slot::kText, L"||l|h|"},
    {L"S", Slot::kText, L"||"},
};
// Longer modifiers first, so that "ll" is not read as "l".
const wchar_t* const kLengths[] = {L"I64", L"I32", L"ll", L"l", L"h", L"L", L"z"};

// One piece of a format text: literal text ("%%" is the literal "%") or a
// conversion with what printf would read of it.
struct Piece {
  std::wstring literal;
  bool conversion = false;
  Slot slot = Slot::kNone;
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  int width = 0;
  int precision = -1;  // none
  wchar_t type = 0;    // none when the text ends first
};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsTypeCharacter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'%';
}

// The digits at text[at], read up to the first other character; the value
// stops growing past kMaxWidth.
int ReadNumber(const std::wstring& text, size_t& at) {
  int value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at)
    value = std::min(value * 10 + (text[at] - L'0'), kMaxWidth + 1);
  return value;
}

void ReadFlags(const std::wstring& text, size_t& at, Piece& piece) {
  for (; at < text.size(); ++at) {
    switch (text[at]) {
      case L'-': piece.left = true; break;
      case L'+': piece.plus = true; break;
      case L' ': piece.space = true; break;
      case L'#': piece.alternate = true; break;
      case L'0': piece.zero = true; break;
      default: return;
    }
  }
}

std::wstring ReadLength(const std::wstring& text, size_t& at) {
  for (const wchar_t* length : kLengths) {
    const size_t size = std::wcslen(length);
    if (text.compare(at, size, length) == 0) {
      at += size;
      return length;
    }
  }
  return std::wstring();
}

Slot SlotOf(const Piece& piece, const std::wstring& length) {
  if (piece.width > kMaxWidth || piece.precision > kMaxWidth || piece.type == 0) return Slot::kNone;
  for (const auto& slot : kSlots) {
    const bool allowed = std::wstring(slot.lengths).find(L"|" + length + L"|") != std::wstring::npos;
    if (std::wcschr(slot.types, piece.type) && allowed) return slot.slot;
  }
  return Slot::kNone;
}

// The piece that begins with the "%" at text[at]; at moves past it.
Piece ReadConversion(const std::wstring& text, size_t& at) {
  Piece piece;
  if (text.compare(at, 2, L"%%") == 0) {
    at += 2;
    piece.literal = L"%";
    return piece;
  }
  ++at;
  piece.conversion = true;
  ReadFlags(text, at, piece);
  piece.width = ReadNumber(text, at);
  if (at < text.size() && text[at] == L'.') piece.precision = ReadNumber(text, ++at);
  const std::wstring length = ReadLength(text, at);
  if (at < text.size() && IsTypeCharacter(text[at])) piece.type = text[at++];
  piece.slot = SlotOf(piece, length);
  return piece;
}

std::vector<Piece> ReadPieces(const std::wstring& text) {
  std::vector<Piece> pieces;
  for (size_t at = 0; at < text.size();) {
    const size_t percent = std::min(text.find(L'%', at), text.size());
    if (percent == at) {
      pieces.push_back(ReadConversion(text, at));
      continue;
    }
    Piece literal;
    literal.literal = text.substr(at, percent - at);
    pieces.push_back(std::move(literal));
    at = percent;
  }
  return pieces;
}

bool Takes(Slot slot, TextArg::Kind kind) {
  switch (slot) {
    case Slot::kWhole: return kind == TextArg::Kind::kSigned || kind == TextArg::Kind::kUnsigned;
    case Slot::kFraction: return kind == TextArg::Kind::kFraction;
    case Slot::kText: return kind == TextArg::Kind::kText;
    default: return false;
  }
}

bool Fits(const std::vector<Piece>& pieces, std::initializer_list<TextArg> args) {
  auto arg = args.begin();
  for (const Piece& piece : pieces) {
    if (!piece.conversion) continue;
    if (arg == args.end() || !Takes(piece.slot, arg->GetKind())) return false;
    ++arg;
  }
  return arg == args.end();
}

// prefix (sign, "0x") and body brought to the piece's width: spaces on
// the right for "-", zeros between prefix and body for "0" where allowed,
// else spaces on the left.
std::wstring Padded(const Piece& piece, const std::wstring& prefix, const std::wstring& body,
                    bool zeroAllowed) {
  const size_t used = prefix.size() + body.size();
  const size_t width = static_cast<size_t>(piece.width);
  const size_t fill = width > used ? width - used : 0;
  if (piece.left) return prefix + body + std::wstring(fill, L' ');
  if (piece.zero && zeroAllowed) return prefix + std::wstring(fill, L'0') + body;
  return std::wstring(fill, L' ') + prefix + body;
}

std::wstring Sign(const Piece& piece, bool negative, bool signedType) {
  if (negative) return L"-";
  if (!signedType) return std::wstring();
  return piece.plus ? L"+" : piece.space ? L" " : L"";
}

std::wstring Digits(unsigned long long value, unsigned base, bool capitals) {
  const wchar_t* symbols = capitals ? L"0123456789ABCDEF" : L"0123456789abcdef";
  std::wstring digits;
  do {
    digits.insert(digits.begin(), symbols[value % base]);
    value /= base;
  } while (value);
  return digits;
}

std::wstring WholeNumber(const Piece& piece, const TextArg& arg) {
  const bool hex = piece.type == L'x' || piece.type == L'X';
  const bool isSigned = arg.GetKind() == TextArg::Kind::kSigned;
  // Hexadecimal shows a negative number's bits, as printf does.
  const bool negative = isSigned && arg.Signed() < 0 && !hex;
  const unsigned long long bits = isSigned ? static_cast<unsigned long long>(arg.Signed())
                                           : arg.Unsigned();
  const unsigned long long magnitude = negative ? 0ULL - bits : bits;
  std::wstring digits = Digits(magnitude, hex ? kHexadecimal : kDecimal, piece.type == L'X');
  const size_t precision = static_cast<size_t>(std::max(piece.precision, 0));
  if (piece.precision == 0 && magnitude == 0) digits.clear();
  if (digits.size() < precision) digits.insert(0, precision - digits.size(), L'0');
  std::wstring prefix = Sign(piece, negative, piece.type == L'd' || piece.type == L'i');
  if (hex && piece.alternate && magnitude) prefix += piece.type == L'X' ? L"0X" : L"0x";
  return Padded(piece, prefix, digits, piece.precision < 0);
}

// The digits come from the C runtime, with a format made here from the
// checked piece, never from the translated text.
std::wstring Fraction(const Piece& piece, double value) {
  std::wstring format = piece.alternate ? L"%#.*" : L"%.*";
  format += piece.type == L'F' ? L'f' : piece.type;
  const int precision = piece.precision < 0 ? kDefaultFractionPrecision : piece.precision;
  wchar_t buffer[kFractionBufferSize];
  const int length =
      std::swprintf(buffer, kFractionBufferSize, format.c_str(), precision, std::fabs(value));
  const std::wstring body(buffer, static_cast<size_t>(std::max(length, 0)));
  const bool finite = !body.empty() && IsDigit(body[0]);
  return Padded(piece, Sign(piece, std::signbit(value), true), body, finite);
}

std::wstring Converted(const Piece& piece, const TextArg& arg) {
  switch (piece.slot) {
    case Slot::kWhole: return WholeNumber(piece, arg);
    case Slot::kFraction: return Fraction(piece, arg.Fraction());
    default: {
      const size_t limit = piece.precision < 0 ? arg.Length() : static_cast<size_t>(piece.precision);
      return Padded(piece, std::wstring(), std::wstring(arg.Text(), std::min(arg.Length(), limit)),
                    false);
    }
  }
}

// The pieces with args filled in; args must fit them.
std::wstring Filled(const std::vector<Piece>& pieces, std::initializer_list<TextArg> args) {
  std::wstring text;
  auto arg = args.begin();
  for (const Piece& piece : pieces) text += piece.conversion ? Converted(piece, *arg++) : piece.literal;
  return text;
}

bool FormatIfFits(const std::wstring& format, std::initializer_list<TextArg> args,
                  std::wstring& text) {
  const std::vector<Piece> pieces = ReadPieces(format);
  if (!Fits(pieces, args)) return false;
  text = Filled(pieces, args);
  return true;
}

std::wstring WithoutConversions(const std::wstring& format) {
  std::wstring text;
  for (const Piece& piece : ReadPieces(format)) text += piece.literal;
  return text;
}

}  // namespace

TextArg::TextArg(const wchar_t* text) : kind_(Kind::kText) {
  if (text) {
    text_ = text;
    length_ = std::wcslen(text);
  }
}

std::wstring FormatText(const std::wstring& format, const std::wstring& fallback,
                        std::initializer_list<TextArg> args) {
  std::wstring text;
  if (FormatIfFits(format, args, text)) return text;
  if (!fallback.empty() && FormatIfFits(fallback, args, text)) return text;
  return WithoutConversions(format);
}

}  // namespace skin
