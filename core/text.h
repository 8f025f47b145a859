// Conversions between the wide text of the launcher logic and the narrow
// text of files, URLs and the network, each with its code page named.
#pragma once

#include <string>
#include <vector>

namespace core {

std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
// The thread's ANSI code page (CP_THREAD_ACP), for texts the system hands
// over in that code page.
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);

// text in lower case, letter by letter (CharLowerBuffW), so that positions
// in it are positions in text.
std::wstring LowerCase(std::wstring text);

// Equal ignoring case, compared code unit by code unit as the file system
// compares names (CompareStringOrdinal), whatever the user's locale.
bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b);

// The first count texts between pairs of double quotes in text (between the
// 1st and 2nd quote, the 3rd and 4th, ...); those text lacks stay empty.
std::vector<std::wstring> QuotedValues(const std::wstring& text, size_t count);

}  // namespace core
