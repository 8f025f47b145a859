// The string tables of all languages of the launcher, one of them current.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/archive/archive_helper_rar.h"
#include "skin/localisation/launcher_lang.h"

namespace skin {

class CLauncherLangTable {
 public:
  CLauncherLangTable() = default;
  virtual ~CLauncherLangTable() = default;
  CLauncherLangTable(const CLauncherLangTable&) = delete;
  CLauncherLangTable& operator=(const CLauncherLangTable&) = delete;

  // Reads file (a name at the root of the archive) as a ".lso" table and
  // appends it. False when the file is missing or malformed, or when its
  // count of strings differs from the first table's. The first table
  // becomes the default and the current one.
  bool AddLanguage(const core::CArchiveHelperRar& archive, const std::string& file,
                   const std::string& longName, const std::string& code,
                   const std::string& localeName, int id);

  // Makes table index current; true when it already is. False outside the
  // table. A language with a locale name also sets the process's LC_TIME
  // category to it (a name the C runtime does not know is ignored).
  bool SetCurrentLanguage(int index);

  // String index of the current language; empty when no language is
  // current or index is outside the table.
  std::wstring GetString(int index) const;

  // String index of the English table: the one with the code "en", or the
  // first table when none has it. Empty without tables or outside them.
  std::wstring EnglishString(int index) const;

  size_t Count() const { return languages_.size(); }
  const CLauncherLang* Language(int index) const;
  int DefaultIndex() const { return defaultIndex_; }
  int CurrentIndex() const { return currentIndex_; }

 private:
  std::vector<std::unique_ptr<CLauncherLang>> languages_;
  int defaultIndex_ = -1;
  int currentIndex_ = -1;
};

}  // namespace skin
