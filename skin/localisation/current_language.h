// The process-wide language state that every part of the skin and of the
// launcher logic reads: the texts of the current language, the font number
// of that language and the prefix of its localised pictures. All of it is
// used on the user-interface thread only.
#pragma once

#include <cstdint>
#include <string>

namespace skin {

class CLauncherLangTable;

// Text number index of the current language; empty when there is no table,
// no current language or no such string.
std::wstring GetString(int index);

// Text number index of the English table (code "en", or the first table
// when none has that code), whatever language is current; empty when there
// is no table or no such string. The stand-in for a translation that
// cannot be formatted.
std::wstring EnglishString(int index);

// The table GetString reads (null: none). The owner of the table sets it
// and clears it before destroying the table.
void SetProcessLangTable(const CLauncherLangTable* table);
const CLauncherLangTable* ProcessLangTable();

// Which entry of every "|"-separated font list the current language uses;
// 0 until a language is chosen. Negative values are stored as 0.
int32_t CurrentFontIndex();
void SetCurrentFontIndex(int32_t index);

// Put before picture names to find the current language's variant: the
// language code and "_" (for example "es_"); empty until a language is
// chosen.
const std::string& ImageLanguagePrefix();
void SetImageLanguagePrefix(const std::string& prefix);

}  // namespace skin
