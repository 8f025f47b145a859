// The launcher's languages: the list from the configuration with its string
// tables, the choice of the language at start-up, the switch to another
// language and the remembered choice in the registry.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "core/archive/archive_helper_rar.h"
#include "core/log/launcher_log.h"
#include "skin/localisation/launcher_lang_table.h"

namespace skin {

// One "enable" entry of the language list.
struct LanguageRecord {
  std::string code;      // "lang"
  std::string longName;  // "long", UTF-8
  std::string file;      // "file", the ".lso" at the archive root
  std::string locale;    // "locale"
  int id = 0;
  int icon = 0;        // sprite of the language in the combo box
  int tableIndex = 0;  // the language's entry in the string tables
  int font = 0;        // entry of every "|"-separated font list
};

using LanguageCodeMap = std::map<std::string, int>;  // code -> record position

// What a change of language does to the dialog and the downloader. The
// launcher logic implements it once the dialog exists.
class ILanguageView {
 public:
  virtual ~ILanguageView() = default;
  // CB_SETCURSEL on the combo box controlId, when it exists.
  virtual void SelectComboItem(int controlId, int item) = 0;
  // Invalidates the control controlId and sets its checked flag, when it
  // exists.
  virtual void SetControlChecked(int controlId, bool checked) = 0;
  // The language the downloader asks the servers for.
  virtual void SetDownloaderLanguage(const std::string& code) = 0;
  // Writes all texts and tooltips of the dialog anew.
  virtual void RefreshTexts() = 0;
  // The visible step, counted from 1 (0: none), and the number of steps.
  virtual int StepNumber() const = 0;
  virtual int StepCount() const = 0;
  // Reloads the pictures of the step form at stepIndex (from 0).
  virtual void ReloadStepImages(int stepIndex) = 0;
  // The theme switch singlePageMode.
  virtual bool IsSinglePageMode() const = 0;
  // Downloads the licence text again, in the current language.
  virtual void DownloadLicense() = 0;
  virtual void InvalidateDialog() = 0;
  virtual void UpdateStepNumber() = 0;
};

// The start language: in a first installation (rmInstall) the distributor's
// preset before the user's earlier choice, in every other run mode the
// other way round; with neither, the system's language. A code not in
// codes gives defaultCode.
std::string ChooseLanguageCode(int runMode, const std::string& setup, const std::string& reg,
                               const std::string& local, const LanguageCodeMap& codes,
                               const std::string& defaultCode);

// The user's language as an ISO 639 name ("de"), empty when unknown.
std::string UserLocaleLanguage();

class CLanguages {
 public:
  CLanguages() = default;
  ~CLanguages();
  CLanguages(const CLanguages&) = delete;
  CLanguages& operator=(const CLanguages&) = delete;

  // Reads the "enable" children of languages (the "common/languages"
  // element; null fails) and their string tables from archive; the table
  // becomes the one GetString reads, its first language current. False
  // when an entry lacks "lang", "file", "long", "locale", "id" or "icon"
  // (or "id" or "icon" is no integer), when a table cannot be added, or
  // when no language was listed; then the table is released.
  bool ReadLanguages(const tinyxml2::XMLElement* languages,
                     const core::CArchiveHelperRar& archive);

  // Chooses the start language from the preset setupSlot (the LANGUAGE
  // slot), the registry value HKEY_CURRENT_USER\<regPath>\Language
  // "Language" and the user's locale, logs the four inputs, makes the
  // choice current, remembers it in the registry (not in rmDownload) and
  // sets the picture prefix. runMode and regPath are kept for later
  // SaveLanguageChoice calls; an empty regPath reads and writes nothing.
  // False without languages.
  bool ChooseStartLanguage(int runMode, const std::string& setupSlot, const std::string& regPath,
                           core::CLogImplW* log);

  // Switches to the language of record position; nothing for a position
  // outside the list. quiet: only the state, the combo box and the
  // buttons, without refreshing texts, pictures and the licence (used
  // while the dialog is being filled). view may be null (no dialog yet).
  void SetLanguage(int position, bool quiet, ILanguageView* view);

  // Writes the chosen code to the registry value "Language"; nothing in
  // rmDownload or before ChooseStartLanguage. Failures are silent.
  void SaveLanguageChoice();

  // Destroys the string tables; GetString gives empty texts afterwards.
  void Release();

  const std::vector<LanguageRecord>& Records() const { return records_; }
  const LanguageCodeMap& Codes() const { return codes_; }
  const std::string& DefaultCode() const { return defaultCode_; }
  const std::string& ChosenCode() const { return chosenCode_; }
  // Record position of the chosen code, -1 when none.
  int ChosenPosition() const;
  const CLauncherLangTable* Table() const { return table_.get(); }

 private:
  std::vector<LanguageRecord> records_;
  LanguageCodeMap codes_;
  std::string defaultCode_;
  std::string chosenCode_;
  std::unique_ptr<CLauncherLangTable> table_;
  int runMode_ = -1;
  std::string regPath_;
};

}  // namespace skin
