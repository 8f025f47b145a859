#include "logic/error_texts.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "core/handle.h"
#include "core/text.h"
#include "download/downloader.h"
#include "download/httx_503.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/launcher_lang_table.h"
#include "skin/localisation/string_numbers.h"
#include "skin/localisation/text_format.h"

namespace logic {
namespace {

const DWORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// The message of code from the system's tables (and module's, when given)
// in language, as the system wrote it; empty when there is none. Inserts
// are left as they are: nobody supplies their values.
std::wstring SystemMessage(HMODULE module, uint32_t code, DWORD language) {
  DWORD flags =
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
  if (module) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(flags, module, code, language,
                                        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  core::CScopedLocalMemory owner(buffer);
  return length && buffer ? std::wstring(buffer, length) : std::wstring();
}

// text without one closing line end ("\r\n", "\n" or "\r").
std::wstring WithoutLineEnd(std::wstring text) {
  if (!text.empty() && text.back() == L'\n') text.pop_back();
  if (!text.empty() && text.back() == L'\r') text.pop_back();
  return text;
}

// The label of string number, ": " and value.
std::wstring Labelled(int number, const std::wstring& value) {
  return skin::GetString(number) + L": " + value;
}

// wininet.dll's own module while it is loaded; otherwise the system's copy
// loaded as data into loaded, which releases it.
HMODULE WinInetModule(core::CScopedModule* loaded) {
  if (HMODULE module = ::GetModuleHandleW(L"wininet.dll")) return module;
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (!length || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\wininet.dll";
  loaded->Reset(::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  return loaded->Get();
}

// One pattern of the locale's (LOCALE_SLONGDATE, LOCALE_SSHORTTIME); false
// when the locale has none.
bool LocalePattern(LCID locale, LCTYPE type, std::wstring* pattern) {
  const int length = ::GetLocaleInfoW(locale, type, nullptr, 0);
  if (length <= 0) return false;
  std::vector<wchar_t> text(length);
  if (::GetLocaleInfoW(locale, type, text.data(), length) <= 0) return false;
  pattern->assign(text.data());
  return true;
}

// A piece of a time pattern: a field (a run of one of the letters h H m s
// t) or literal text (a quoted text, a separator).
struct PatternPiece {
  std::wstring text;
  wchar_t field = 0;  // 0 for literal text
};

std::vector<PatternPiece> PatternPieces(const std::wstring& pattern) {
  std::vector<PatternPiece> pieces;
  for (size_t i = 0; i < pattern.size();) {
    const wchar_t c = pattern[i];
    size_t end = i + 1;
    PatternPiece piece;
    if (c == L'\'') {
      // A quoted text runs to the next lone quote ("''" is a quote in it).
      while (end < pattern.size()) {
        if (pattern[end] != L'\'')
          ++end;
        else if (end + 1 < pattern.size() && pattern[end + 1] == L'\'')
          end += 2;
        else {
          ++end;
          break;
        }
      }
    } else if (wcschr(L"hHmst", c)) {
      while (end < pattern.size() && pattern[end] == c) ++end;
      piece.field = c;
    }
    piece.text = pattern.substr(i, end - i);
    pieces.push_back(piece);
    i = end;
  }
  return pieces;
}

// The locale identifier and code of the current language; 0 and empty
// without one.
void CurrentLocale(LCID* locale, std::string* code) {
  const skin::CLauncherLangTable* table = skin::ProcessLangTable();
  const skin::CLauncherLang* language = table ? table->Language(table->CurrentIndex()) : nullptr;
  *locale = language ? language->Lcid() : 0;
  *code = language ? language->Code() : std::string();
}

}  // namespace

// Each seconds field goes together with the text that separates it from
// the field before it (from the field after it, when it comes first).
std::wstring TimePatternWithoutSeconds(const std::wstring& pattern) {
  std::vector<PatternPiece> pieces = PatternPieces(pattern);
  for (;;) {
    size_t seconds = 0;
    while (seconds < pieces.size() && pieces[seconds].field != L's') ++seconds;
    if (seconds == pieces.size()) break;
    size_t before = seconds;
    while (before > 0 && !pieces[before - 1].field) --before;
    if (before > 0) {
      pieces.erase(pieces.begin() + before, pieces.begin() + seconds + 1);
      continue;
    }
    size_t after = seconds + 1;
    while (after < pieces.size() && !pieces[after].field) ++after;
    pieces.erase(pieces.begin() + seconds, pieces.begin() + after);
  }
  std::wstring result;
  for (const PatternPiece& piece : pieces) result += piece.text;
  return result;
}

std::wstring WinInetDescription(uint32_t code) {
  if (code == 0) return std::wstring();
  core::CScopedModule loaded;
  HMODULE module = WinInetModule(&loaded);
  if (!module) return std::wstring();
  return WithoutLineEnd(SystemMessage(module, code, 0));
}

std::wstring ComposeDownloadFailure(int32_t job, uint32_t code, int32_t status,
                                    const std::string& answer, const std::wstring& description) {
  const bool maintenance = status == 502 || status == 503;
  const std::wstring numbers = Labelled(skin::kStrHttpStatusCode, std::to_wstring(status)) + L"\n" +
                               Labelled(skin::kStrNetErrorCode, std::to_wstring(code));
  std::wstring text;
  if (!description.empty()) {
    text = skin::GetString(skin::kStrNetworkError) + L"\n" + numbers + L"\n \n" +
           skin::GetString(skin::kStrNetErrorDescription) + L":\n" + description;
  } else {
    const std::wstring title =
        job == download::CDownloader::eJob_Kb ? skin::GetString(skin::kStrKbDownloadFailed)
        : maintenance || answer.empty()       ? skin::GetString(skin::kStrNetworkError)
                                              : core::Utf8ToWide(answer);
    text = title + L"\n" + numbers;
  }
  if (maintenance) BuildMaintenanceText(answer, &text);
  return text;
}

void BuildMaintenanceText(const std::string& answer, std::wstring* text) {
  LCID locale = 0;
  std::string code;
  CurrentLocale(&locale, &code);
  std::wstring dateFormat, timeFormat;
  if (!LocalePattern(locale, LOCALE_SLONGDATE, &dateFormat) ||
      !LocalePattern(locale, LOCALE_SSHORTTIME, &timeFormat))
    return;
  timeFormat = TimePatternWithoutSeconds(timeFormat);
  std::string title, message;
  bool hasTime = false;
  std::wstring notice;
  if (download::ParseHttx503Answer(answer, code, &title, &message, &hasTime, locale,
                                   dateFormat.c_str(), timeFormat.c_str()))
    notice = core::Utf8ToWide(message);
  else
    notice = skin::GetString(skin::kStrMaintenanceDefault);
  if (!hasTime) notice += L"\n\n" + skin::GetString(skin::kStrMaintenanceClosing);
  *text = notice;
}

std::wstring NetErrorLogText(const std::wstring& name, uint32_t code,
                             const std::wstring& description, int32_t status) {
  return L"Network error, Request: " + name + L"\n  .. System error code: " +
         std::to_wstring(code) + L", " + description + L"\n  .. Http error code: " +
         std::to_wstring(status);
}

std::wstring SystemErrorText(const std::wstring& text, uint32_t code) {
  std::wstring message = SystemMessage(nullptr, code, kEnglishUs);
  if (message.empty() && ::GetLastError() == ERROR_RESOURCE_LANG_NOT_FOUND)
    message = SystemMessage(nullptr, code, 0);
  for (wchar_t& c : message)
    if (c == L'\r' || c == L'\n') c = L' ';
  if (text.empty() || message.empty()) return text + message;
  return text + L": " + message;
}

std::wstring FileErrorText(const std::string& utf8Path, uint32_t code) {
  const size_t slash = utf8Path.rfind('\\');
  const bool whole = slash == std::string::npos || slash == 0 || slash + 1 == utf8Path.size();
  const std::wstring name = core::Utf8ToWide(whole ? utf8Path : utf8Path.substr(slash + 1));
  std::wstring text = skin::GetString(skin::kStrUnableToUnpack) + L"\n" +
                      skin::FormatString(skin::kStrCannotCreateFile, name);
  if (code == 0) return text;
  text += L"\n" + Labelled(skin::kStrFileErrorCode, std::to_wstring(code)) + L"\n";
  const std::wstring description = WithoutLineEnd(SystemMessage(nullptr, code, 0));
  if (!description.empty())
    text += L"\n" + skin::GetString(skin::kStrFileErrorDescription) + L":\n" + description;
  return text;
}

}  // namespace logic
