/*
 * Parses theme attribute text into integers, bools, pairs and colours, and finds attributes on an
 * element and then on its profile. ParseLong is the shared core around strtoll: it rejects empty
 * text, a leading space, no digits, a range error and values outside int, and each caller then
 * checks what follows the number. CThemeAttributes finds the profile once, in its constructor; its
 * typed getters pass Find's text to these parsers.
 */
#include "skin/form/theme_values.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <climits>

namespace skin {
namespace {

// One integer in base at text; *end is where it stopped.
bool ParseLong(const char* text, int base, long long* value, const char** end) {
  // strtoll would skip a leading space by itself; rejecting it here stops "1, 2" from parsing as a
  // pair.
  if (!*text || *text == ' ') return false;
  char* stop = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &stop, base);
  // For example, "3000000000" fits in a long long but is above INT_MAX, so it does not parse.
  if (stop == text || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
  *value = parsed;
  *end = stop;
  return true;
}

// A decimal integer without sign or spaces, for the parts of pairs and
// colours.
bool ParseDecimalPart(const char* text, long long* value, const char** end) {
  // A leading '-' still passes, so pair parts can be negative; colours reject negatives with their
  // range check.
  if (*text == '+' || *text == ' ') return false;
  return ParseLong(text, 10, value, end);
}

}  // namespace

bool ParseThemeInt(const char* text, int* value) {
  if (!text) return false;
  while (*text == ' ') ++text;
  // For example, "  0x1F" loses its spaces, is seen as hexadecimal and parses "1F" in base 16 to
  // 31.
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  long long parsed = 0;
  const char* end = nullptr;
  // The number must end the text, so "12px" fails.
  if (!ParseLong(hex ? text + 2 : text, hex ? 16 : 10, &parsed, &end) || *end) return false;
  *value = static_cast<int>(parsed);
  return true;
}

bool ParseThemeBool(const char* text, bool* value) {
  if (!text) return false;
  // The comparison is exact and case-sensitive, so "True" does not parse.
  if (!std::strcmp(text, "true") || !std::strcmp(text, "1")) {
    *value = true;
    return true;
  }
  if (!std::strcmp(text, "false") || !std::strcmp(text, "0")) {
    *value = false;
    return true;
  }
  return false;
}

bool ParseThemePair(const char* text, POINT* value) {
  if (!text) return false;
  long long x = 0, y = 0;
  const char* end = nullptr;
  // For example, "452,303" gives x = 452, stopping at the comma, then y = 303, stopping at the end
  // of the text.
  if (!ParseDecimalPart(text, &x, &end) || *end != ',') return false;
  if (!ParseDecimalPart(end + 1, &y, &end) || *end) return false;
  value->x = static_cast<LONG>(x);
  value->y = static_cast<LONG>(y);
  return true;
}

bool ParseThemeColour(const char* text, COLORREF* value) {
  if (!text) return false;
  long long parts[3] = {};
  const char* next = text;
  for (int i = 0; i < 3; ++i) {
    const char* end = nullptr;
    if (!ParseDecimalPart(next, &parts[i], &end) || parts[i] < 0 || parts[i] > 255) return false;
    // The first two parts must be followed by a comma and the third by the end of the text, as in
    // "250,150,250".
    if (*end != (i < 2 ? ',' : '\0')) return false;
    next = end + 1;
  }
  *value = RGB(parts[0], parts[1], parts[2]);
  return true;
}

CThemeAttributes::CThemeAttributes(const tinyxml2::XMLElement* element,
                                   const tinyxml2::XMLElement* profiles)
    : element_(element) {
  const char* name = element ? element->Attribute("profile") : nullptr;
  // An empty profile name is ignored; the profile is the first child of profiles with that name.
  if (name && *name && profiles) profile_ = profiles->FirstChildElement(name);
}

const char* CThemeAttributes::Find(const char* name) const {
  const char* value = element_ ? element_->Attribute(name) : nullptr;
  // The profile is asked only when the element has no such attribute. An element value that then
  // fails to parse is not replaced by the profile's value.
  if (!value && profile_) value = profile_->Attribute(name);
  return value;
}

}  // namespace skin
