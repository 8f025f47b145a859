/*
 * Turns the XML body of a 502 or 503 answer into a title and a message for the user. Visit walks
 * every element depth first and fills one Notice: the time div sets the end time as a SYSTEMTIME,
 * and the div whose id equals the language sets the texts. A later matching div overwrites what an
 * earlier one set. ParseHttx503Answer converts the end time to Unix milliseconds, and only when
 * that time lies ahead and line2 had a time element does FormatLocal render it in local time for
 * splicing in at the recorded offset.
 */
#include "download/httx_503.h"

#include <tinyxml2.h>

#include <cstdint>
#include <cstring>

#include "core/log/request_log.h"
#include "core/text.h"

namespace download {
namespace {

const int kMaxFormatted = 128;

// An end left all zero has month 0, which SystemTimeToFileTime rejects, so a notice without a time
// div never shows a time.
struct Notice {
  SYSTEMTIME end = {};
  std::string title, line1, line2;
  size_t placeholder = std::string::npos;  // where the time goes in line2
};

// The div's id when it is the element's first attribute.
const char* DivId(const tinyxml2::XMLElement* element) {
  // Only the first attribute is checked, so a div whose first attribute is class and whose second
  // is id="en" is not matched.
  if (std::strcmp(element->Name(), "div") != 0) return nullptr;
  const tinyxml2::XMLAttribute* first = element->FirstAttribute();
  return first && std::strcmp(first->Name(), "id") == 0 ? first->Value() : nullptr;
}

const char* ClassOf(const tinyxml2::XMLElement* element) {
  const char* value = element->Attribute("class");
  return value ? value : "";
}

void ReadTime(const tinyxml2::XMLElement* div, Notice* notice) {
  for (const tinyxml2::XMLElement* e = div->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string name = ClassOf(e);
    // Elements with a missing or unknown class are ignored, and text that is not an integer reads
    // as 0 through IntText's default.
    const int value = e->IntText(0);
    WORD* field = name == "year"     ? &notice->end.wYear
                  : name == "month"  ? &notice->end.wMonth
                  : name == "day"    ? &notice->end.wDay
                  : name == "hour"   ? &notice->end.wHour
                  : name == "minute" ? &notice->end.wMinute
                                     : nullptr;
    if (field) *field = static_cast<WORD>(value);
  }
}

void ReadTexts(const tinyxml2::XMLElement* div, Notice* notice) {
  for (const tinyxml2::XMLElement* e = div->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string name = ClassOf(e);
    if (name == "title") {
      notice->title = e->GetText() ? e->GetText() : "";
    } else if (name == "line1") {
      notice->line1 = e->GetText() ? e->GetText() : "";
    } else if (name == "line2") {
      notice->line2.clear();
      notice->placeholder = std::string::npos;
      // Only direct text children make up line2, so text inside any child element is dropped; the
      // first element with class time records the offset for the formatted time. For "Back at <b
      // class='time'/> (local time)." line2 becomes "Back at  (local time)." with placeholder 8.
      for (const tinyxml2::XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
        if (const tinyxml2::XMLText* text = n->ToText()) {
          notice->line2 += text->Value();
        } else if (const tinyxml2::XMLElement* child = n->ToElement()) {
          if (notice->placeholder == std::string::npos && std::strcmp(ClassOf(child), "time") == 0)
            notice->placeholder = notice->line2.size();
        }
      }
    }
  }
}

void Visit(const tinyxml2::XMLElement* element, const std::string& language, Notice* notice) {
  for (; element; element = element->NextSiblingElement()) {
    if (const char* id = DivId(element)) {
      if (std::strcmp(id, "time") == 0) ReadTime(element, notice);
      if (language == id) ReadTexts(element, notice);
    }
    // Each element is checked before its children are visited, so matching divs are found at any
    // depth, in document order.
    Visit(element->FirstChildElement(), language, notice);
  }
}

// Milliseconds since 1970 of a UTC time; 0 when it is not a valid date.
int64_t UnixMs(const SYSTEMTIME& time) {
  FILETIME file;
  if (!::SystemTimeToFileTime(&time, &file)) return 0;
  const uint64_t ticks = (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
  // FILETIME counts 100-nanosecond ticks since 1601, so dividing by 10000 gives milliseconds, and
  // the constant is the distance from 1601 to 1970 in milliseconds.
  return static_cast<int64_t>(ticks / 10000) - 11644473600000LL;
}

bool FormatLocal(const SYSTEMTIME& utc, LCID locale, const wchar_t* dateFormat,
                 const wchar_t* timeFormat, std::string* out) {
  SYSTEMTIME local;
  // A null time zone means the system's current one.
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return false;
  wchar_t text[kMaxFormatted + 1];
  const int dateLength = ::GetDateFormatW(locale, 0, &local, dateFormat, text, kMaxFormatted);
  // dateLength counts the terminating null; the check keeps it at 126 or less, leaving room in the
  // buffer for the time that follows.
  if (dateLength <= 0 || dateLength + 1 >= kMaxFormatted) return false;
  // The date's terminator becomes the separating space, so the time is written straight after it
  // and the time's own terminator ends the whole text.
  text[dateLength - 1] = L' ';
  const int timeLength = ::GetTimeFormatW(locale, 0, &local, timeFormat, text + dateLength,
                                          kMaxFormatted - dateLength);
  if (timeLength <= 0) return false;
  *out = core::WideToUtf8(text);
  return true;
}

// Each UTF-8 no-break space (0xC2 0xA0) becomes two plain spaces, so the
// text keeps its length; letters whose encoding merely holds one of these
// bytes (U+0420 is 0xD0 0xA0) are left alone.
void MakeNoBreakSpacesPlain(std::string* text) {
  for (size_t at = text->find("\xC2\xA0"); at != std::string::npos;
       at = text->find("\xC2\xA0", at + 2))
    text->replace(at, 2, "  ");
}

}  // namespace

bool ParseHttx503Answer(const std::string& answer, const std::string& language, std::string* title,
                        std::string* message, bool* hasTime, LCID locale, const wchar_t* dateFormat,
                        const wchar_t* timeFormat) {
  if (answer.empty() || language.empty()) return false;
  tinyxml2::XMLDocument document;
  if (document.Parse(answer.data(), answer.size()) != tinyxml2::XML_SUCCESS) return false;
  Notice notice;
  Visit(document.FirstChildElement(), language, &notice);
  if (notice.title.empty() || notice.line1.empty()) return false;
  const int64_t end = UnixMs(notice.end);
  // An invalid date (UnixMs gives 0), an end in the past, or a line2 without the time element all
  // lead to the plain line1 message.
  if (notice.placeholder != std::string::npos && end > core::UnixTimeMs()) {
    std::string formatted;
    if (!FormatLocal(notice.end, locale, dateFormat, timeFormat, &formatted)) return false;
    // With line1 "Closed", line2 "Back at  (local time)." and placeholder 8, the message is
    // "Closed", two newlines, "Back at ", the formatted time, then " (local time).".
    std::string text = notice.line1 + "\n\n" + notice.line2.substr(0, notice.placeholder) +
                       formatted + notice.line2.substr(notice.placeholder);
    MakeNoBreakSpacesPlain(&text);
    *message = text;
    *hasTime = true;
  } else {
    *message = notice.line1;
    *hasTime = false;
  }
  *title = notice.title;
  return true;
}

}  // namespace download
