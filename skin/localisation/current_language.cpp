/*
 * Keeps the process-wide language state in file-local variables: a non-owning pointer to the
 * string table, the font index and the picture prefix, each with a thin getter and setter. Text
 * lookups give empty strings while no table is set. The prefix is a function-local static, built
 * on first use.
 */
#include "skin/localisation/current_language.h"

#include "skin/localisation/launcher_lang_table.h"

namespace skin {
namespace {

const CLauncherLangTable* g_table = nullptr;
int32_t g_fontIndex = 0;

std::string& Prefix() {
  static std::string prefix;
  return prefix;
}

}  // namespace

std::wstring GetString(int index) { return g_table ? g_table->GetString(index) : std::wstring(); }

std::wstring EnglishString(int index) {
  return g_table ? g_table->EnglishString(index) : std::wstring();
}

void SetProcessLangTable(const CLauncherLangTable* table) { g_table = table; }
const CLauncherLangTable* ProcessLangTable() { return g_table; }

int32_t CurrentFontIndex() { return g_fontIndex; }
// Clamps negatives, so for example -3 is stored as 0.
void SetCurrentFontIndex(int32_t index) { g_fontIndex = index < 0 ? 0 : index; }

const std::string& ImageLanguagePrefix() { return Prefix(); }
void SetImageLanguagePrefix(const std::string& prefix) { Prefix() = prefix; }

}  // namespace skin
