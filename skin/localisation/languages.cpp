/*
 * Builds the language list from the configuration's "enable" entries, each becoming a record, a
 * code-to-position entry and a language in one string table that is published as the process
 * table. ChooseStartLanguage picks the start code from preset, registry and locale, and
 * SetLanguage switches later on. Both make the table's language current and write the choice back
 * through SaveLanguageChoice, which reuses the run mode and registry path that ChooseStartLanguage
 * stored. Release withdraws the process table before destroying it, so GetString is not left
 * pointing at a destroyed table.
 */
#include "skin/localisation/languages.h"

#include <windows.h>

#include <algorithm>
#include <new>

#include "core/registry.h"
#include "core/run_mode.h"
#include "core/text.h"
#include "skin/form/control_ids.h"
#include "skin/localisation/current_language.h"

namespace skin {
namespace {

const wchar_t kLanguageValue[] = L"Language";
// Limit passed to ReadString for the stored code.
const size_t kMaxRegistryCode = 50;
// Number of consecutive button ids from kCtlButtonLang1 to kCtlButtonLang8.
const size_t kLanguageButtonCount = kCtlButtonLang8 - kCtlButtonLang1 + 1;

std::wstring LanguageKey(const std::string& regPath) {
  return core::Utf8ToWide(regPath) + L"\\Language";
}

void LogLine(core::CLogImplW* log, const std::string& text) {
  if (log) log->WriteLine(core::Utf8ToWide(text));
}

bool ReadText(const tinyxml2::XMLElement* entry, const char* name, std::string* value) {
  const char* text = entry->Attribute(name);
  if (!text) return false;
  *value = text;
  return true;
}

bool ReadRecord(const tinyxml2::XMLElement* entry, LanguageRecord* record) {
  if (!ReadText(entry, "lang", &record->code) || !ReadText(entry, "file", &record->file) ||
      !ReadText(entry, "long", &record->longName) ||
      !ReadText(entry, "locale", &record->locale) ||
      entry->QueryIntAttribute("id", &record->id) != tinyxml2::XML_SUCCESS ||
      entry->QueryIntAttribute("icon", &record->icon) != tinyxml2::XML_SUCCESS)
    return false;
  // "font" is optional: when it is absent or not an integer, entry 0 is used.
  if (entry->QueryIntAttribute("font", &record->font) != tinyxml2::XML_SUCCESS) record->font = 0;
  return true;
}

}  // namespace

std::string ChooseLanguageCode(int runMode, const std::string& setup, const std::string& reg,
                               const std::string& local, const LanguageCodeMap& codes,
                               const std::string& defaultCode) {
  const std::string& first = runMode == core::rmInstall ? setup : reg;
  const std::string& second = runMode == core::rmInstall ? reg : setup;
  std::string code = !first.empty() ? first : !second.empty() ? second : local;
  // A listed-but-missing preferred code does not fall through to the next source: with rmInstall,
  // setup "xx" and reg "de", the pick is "xx", and if "xx" is not in codes the result is
  // defaultCode, not "de".
  return codes.count(code) ? code : defaultCode;
}

std::string UserLocaleLanguage() {
  char name[16] = {};
  if (!::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, name, sizeof name))
    return std::string();
  return name;
}

CLanguages::~CLanguages() { Release(); }

bool CLanguages::ReadLanguages(const tinyxml2::XMLElement* languages,
                               const core::CArchiveHelperRar& archive) {
  // Withdraws the old table from the process before replacing it, then forgets every earlier
  // record.
  Release();
  records_.clear();
  codes_.clear();
  defaultCode_.clear();
  table_.reset(new (std::nothrow) CLauncherLangTable());
  if (!table_) return false;
  // Published at once; on failure the Release below unpublishes it and destroys it again.
  SetProcessLangTable(table_.get());
  bool ok = languages != nullptr;
  for (const tinyxml2::XMLElement* entry = ok ? languages->FirstChildElement("enable") : nullptr;
       ok && entry; entry = entry->NextSiblingElement("enable")) {
    LanguageRecord record;
    ok = ReadRecord(entry, &record);
    if (!ok) break;
    // The language's index is the table's size before AddLanguage adds it.
    record.tableIndex = static_cast<int>(table_->Count());
    try {
      records_.push_back(record);
      codes_[record.code] = static_cast<int>(records_.size() - 1);
      // The first listed language becomes the default code.
      if (defaultCode_.empty()) defaultCode_ = record.code;
    } catch (const std::bad_alloc&) {
      ok = false;
      break;
    }
    ok = table_->AddLanguage(archive, record.file, record.longName, record.code, record.locale,
                             record.id);
  }
  // An empty list fails as well, even when no entry was bad.
  ok = ok && !codes_.empty();
  if (!ok) {
    Release();
    records_.clear();
    codes_.clear();
    defaultCode_.clear();
  }
  return ok;
}

bool CLanguages::ChooseStartLanguage(int runMode, const std::string& setupSlot,
                                     const std::string& regPath, core::CLogImplW* log) {
  runMode_ = runMode;
  regPath_ = regPath;
  core::CRegKey key;
  std::wstring stored;
  // With no key or value, reg stays empty and the choice falls to the preset or the locale.
  if (!regPath.empty() && key.Create(HKEY_CURRENT_USER, LanguageKey(regPath)))
    key.ReadString(kLanguageValue, &stored, kMaxRegistryCode);
  const std::string reg = core::WideToUtf8(stored);
  const std::string local = UserLocaleLanguage();
  LogLine(log, "setup:" + setupSlot);
  LogLine(log, "reg:" + reg);
  LogLine(log, "local:" + local);
  LogLine(log, "default:" + defaultCode_);

  chosenCode_ = ChooseLanguageCode(runMode, setupSlot, reg, local, codes_, defaultCode_);
  auto found = codes_.find(chosenCode_);
  // On failure chosenCode_ still holds the pick, but nothing is saved and the picture prefix is
  // left as it was.
  if (!table_ || found == codes_.end() ||
      !table_->SetCurrentLanguage(records_[static_cast<size_t>(found->second)].tableIndex))
    return false;
  SaveLanguageChoice();
  // For example, code "es" gives the prefix "es_" for localised pictures.
  SetImageLanguagePrefix(chosenCode_ + "_");
  return true;
}

void CLanguages::SetLanguage(int position, bool quiet, ILanguageView* view) {
  if (position < 0 || static_cast<size_t>(position) >= records_.size()) return;
  const LanguageRecord& record = records_[static_cast<size_t>(position)];
  if (view) view->SelectComboItem(kCtlLanguage, position);
  chosenCode_ = record.code;
  // The table switches before RefreshTexts and the prefix before ReloadStepImages, so both read
  // the new language.
  if (table_) table_->SetCurrentLanguage(record.tableIndex);
  if (view && !chosenCode_.empty()) view->SetDownloaderLanguage(chosenCode_);
  SetCurrentFontIndex(record.font);
  if (!quiet) {
    if (view) view->RefreshTexts();
    SetImageLanguagePrefix(chosenCode_ + "_");
    if (view) {
      const int step = view->StepNumber();
      // StepNumber counts from 1 and 0 means none, so only a visible step is reloaded, at index
      // step - 1.
      if (step >= 1 && step <= view->StepCount()) view->ReloadStepImages(step - 1);
      if (!view->IsSinglePageMode()) view->DownloadLicense();
      view->InvalidateDialog();
    }
  }
  if (view) {
    // Only the eight language buttons: ids past them belong to other controls.
    const size_t buttons = std::min(records_.size(), kLanguageButtonCount);
    for (size_t i = 0; i < buttons; ++i)
      view->SetControlChecked(kCtlButtonLang1 + static_cast<int>(i),
                              static_cast<int>(i) == position);
    view->UpdateStepNumber();
  }
  // Saved in quiet mode as well.
  SaveLanguageChoice();
}

void CLanguages::SaveLanguageChoice() {
  // regPath_ is empty until ChooseStartLanguage sets it, so nothing is written before that call.
  if (runMode_ == core::rmDownload || regPath_.empty()) return;
  core::CRegKey key;
  if (key.Create(HKEY_CURRENT_USER, LanguageKey(regPath_), KEY_WRITE))
    key.WriteString(kLanguageValue, core::Utf8ToWide(chosenCode_));
}

void CLanguages::Release() {
  // Clears the process pointer only when it points at this table, so another owner's table stays
  // published.
  if (ProcessLangTable() == table_.get()) SetProcessLangTable(nullptr);
  table_.reset();
}

int CLanguages::ChosenPosition() const {
  auto found = codes_.find(chosenCode_);
  return found == codes_.end() ? -1 : found->second;
}

}  // namespace skin
