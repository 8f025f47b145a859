/*
 * Keeps the loaded string tables as owned CLauncherLang objects plus a default and a current index
 * into them, both -1 until the first table is added. AddLanguage reads a table from the archive
 * and appends it. The first table added becomes both default and current. GetString reads from the
 * current table and EnglishString from the "en" table, or else the first. Both go through
 * Language, which turns any out-of-range index into null, so before any table is added every
 * lookup gives an empty string.
 */
#include "skin/localisation/launcher_lang_table.h"

#include <clocale>
#include <new>

namespace skin {
namespace {

const char kEnglishCode[] = "en";

}  // namespace

bool CLauncherLangTable::AddLanguage(const core::CArchiveHelperRar& archive,
                                     const std::string& file, const std::string& longName,
                                     const std::string& code, const std::string& localeName,
                                     int id) {
  std::vector<uint8_t> bytes;
  if (!archive.GetFile(file, bytes)) return false;
  std::unique_ptr<CLauncherLang> language(
      new (std::nothrow) CLauncherLang(longName, code, localeName, id));
  if (!language || !language->Load(bytes.data(), bytes.size())) return false;
  // Every table must hold as many strings as the first, so a string number valid in one table is
  // valid in all; a table that differs is dropped.
  if (!languages_.empty() && language->Count() != languages_.front()->Count()) return false;
  try {
    languages_.push_back(std::move(language));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (languages_.size() == 1) {
    defaultIndex_ = 0;
    SetCurrentLanguage(0);
  }
  return true;
}

bool CLauncherLangTable::SetCurrentLanguage(int index) {
  // The index >= 0 test keeps -1 (no table yet) from passing as already current.
  if (index == currentIndex_ && index >= 0) return true;
  const CLauncherLang* language = Language(index);
  if (!language) return false;
  currentIndex_ = index;
  if (!language->LocaleName().empty()) std::setlocale(LC_TIME, language->LocaleName().c_str());
  return true;
}

std::wstring CLauncherLangTable::GetString(int index) const {
  const CLauncherLang* language = Language(currentIndex_);
  return language ? language->GetString(index) : std::wstring();
}

std::wstring CLauncherLangTable::EnglishString(int index) const {
  for (const auto& language : languages_)
    if (language->Code() == kEnglishCode) return language->GetString(index);
  const CLauncherLang* first = Language(0);
  return first ? first->GetString(index) : std::wstring();
}

const CLauncherLang* CLauncherLangTable::Language(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= languages_.size()) return nullptr;
  return languages_[static_cast<size_t>(index)].get();
}

}  // namespace skin
