/*
 * Converts between wide and narrow text through the Windows code-page calls in two steps: one call
 * measures the result and a second fills a string of that size. Empty input and a failed
 * measurement both give an empty string. It also lowers case in place, compares ordinally ignoring
 * case, and pulls quoted values out of text.
 */
#include "core/text.h"

#include <windows.h>

namespace core {
namespace {

std::string FromWide(UINT codePage, const std::wstring& text) {
  if (text.empty()) return std::string();
  // The length is passed explicitly, so no terminator is counted and embedded zeros are converted
  // like any other character.
  int n = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n,
                        nullptr, nullptr);
  return out;
}

std::wstring ToWide(UINT codePage, const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

}  // namespace

std::wstring LowerCase(std::wstring text) {
  // Lowered in place, keeping the length, so positions match the input.
  if (!text.empty()) ::CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

std::string WideToUtf8(const std::wstring& text) { return FromWide(CP_UTF8, text); }
std::wstring Utf8ToWide(const std::string& text) { return ToWide(CP_UTF8, text); }
std::wstring AnsiToWide(const std::string& text) { return ToWide(CP_THREAD_ACP, text); }
std::string WideToAnsi(const std::wstring& text) { return FromWide(CP_THREAD_ACP, text); }

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
  // TRUE asks for case to be ignored, and with explicit lengths both strings are compared whole.
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::vector<std::wstring> QuotedValues(const std::wstring& text, size_t count) {
  // Sized to count up front, so the result always has count entries and missing pairs stay empty.
  std::vector<std::wstring> values(count);
  size_t at = 0;
  for (std::wstring& value : values) {
    const size_t open = text.find(L'"', at);
    // An opening quote without a closing one ends the search: for a"x"b"y with count 2 the result
    // is {"x", ""}.
    const size_t close = open == std::wstring::npos ? open : text.find(L'"', open + 1);
    if (close == std::wstring::npos) break;
    value = text.substr(open + 1, close - open - 1);
    at = close + 1;
  }
  return values;
}

}  // namespace core
