// Filling values into texts of the string tables. A translated text is
// never handed to printf: its conversions are read here, checked against
// the values given, and filled in by this code, so that a translation whose
// conversions do not fit the values (%n, a text where a number stands, one
// too many or too few) shows the English text instead of reading or
// writing memory it should not.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "skin/localisation/current_language.h"

namespace skin {

// One value to fill in: a whole number (for %d %i %u %x %X), a fraction
// (for %f %e %g) or a text (for %s %ls %S). A text refers to the caller's
// characters, which must live until the formatting call returns (a
// temporary in the same statement does).
class TextArg {
 public:
  enum class Kind { kSigned, kUnsigned, kFraction, kText };

  // Implicit, so that values can be listed as they are: {page, total}.
  TextArg(int value) : TextArg(static_cast<long long>(value)) {}
  TextArg(long value) : TextArg(static_cast<long long>(value)) {}
  TextArg(long long value) : kind_(Kind::kSigned) { value_.whole = value; }
  TextArg(unsigned value) : TextArg(static_cast<unsigned long long>(value)) {}
  TextArg(unsigned long value) : TextArg(static_cast<unsigned long long>(value)) {}
  TextArg(unsigned long long value) : kind_(Kind::kUnsigned) { value_.natural = value; }
  TextArg(double value) : kind_(Kind::kFraction) { value_.fraction = value; }
  // A null text is filled in as an empty one.
  TextArg(const wchar_t* text);
  TextArg(const std::wstring& text)
      : kind_(Kind::kText), text_(text.c_str()), length_(text.size()) {}

  Kind GetKind() const { return kind_; }
  long long Signed() const { return value_.whole; }
  unsigned long long Unsigned() const { return value_.natural; }
  double Fraction() const { return value_.fraction; }
  const wchar_t* Text() const { return text_; }
  size_t Length() const { return length_; }

 private:
  Kind kind_;
  union {
    long long whole;
    unsigned long long natural;
    double fraction;
  } value_ = {};
  const wchar_t* text_ = L"";
  size_t length_ = 0;
};

// format with args filled in, read like printf: %d %i %u %x %X (whole
// numbers, also with h, l, ll, I32, I64 or z), %f %e %g and their capitals
// (fractions, also with l or L), %s %ls %hs %S (texts), each with the flags
// "-+ #0", a width and a precision up to 99; "%%" gives "%". When the
// conversions of format do not fit args in count, kind and order, or one
// of them is none of these (%n, %999d, a lone % at the end), fallback (the
// English text) is filled in the same way; when that does not fit either
// (or is empty), the result is format with its conversions left out.
std::wstring FormatText(const std::wstring& format, const std::wstring& fallback,
                        std::initializer_list<TextArg> args);

// Text number of the current language with args filled in, the English
// text of the same number standing in for a translation that does not fit
// them (see FormatText).
template <class... A>
std::wstring FormatString(int number, const A&... args) {
  return FormatText(GetString(number), EnglishString(number), {TextArg(args)...});
}

}  // namespace skin
