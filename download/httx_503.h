// The maintenance notice a server sends as the body of a 502 or 503 answer:
//
//   <div id="time"><i class="year">2027</i><i class="month">1</i>
//     <i class="day">2</i><i class="hour">10</i><i class="minute">30</i></div>
//   <div id="en"><h1 class="title">Maintenance</h1><p class="line1">...</p>
//     <p class="line2">Back at <b class="time"/> (local time).</p></div>
//
// The time is UTC; fields not given are 0. Only elements are looked at, in
// document order; a div counts when its first attribute is that id.
#pragma once

#include <windows.h>

#include <string>

namespace download {

// title and message in UTF-8. While the end time lies ahead and line2
// holds the time element, message is line1, "\n\n" and line2 with the
// time formatted for locale (date format, a space, time format; null
// formats take the locale's defaults), no-break spaces made plain, and
// hasTime is true; otherwise message is line1. False for an empty answer
// or language, an answer that is not XML, a missing title or line1, or a
// time that cannot be formatted.
bool ParseHttx503Answer(const std::string& answer, const std::string& language, std::string* title,
                        std::string* message, bool* hasTime, LCID locale, const wchar_t* dateFormat,
                        const wchar_t* timeFormat);

}  // namespace download
