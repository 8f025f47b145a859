// The value forms of the theme file: integers, bools, pairs and colours,
// and the lookup of a control's attributes on its element and then on its
// profile. Every parser returns false and leaves *value untouched when the
// text is absent or not in its form, so the caller's default stays.
#pragma once

#include <windows.h>

#include <tinyxml2.h>

namespace skin {

// Decimal, or hexadecimal after "0x"/"0X"; leading spaces allowed, nothing
// may follow; out of the int range does not parse.
bool ParseThemeInt(const char* text, int* value);
// "true", "false", "1" or "0".
bool ParseThemeBool(const char* text, bool* value);
// Two decimal integers separated by one comma, for example "452,303".
bool ParseThemePair(const char* text, POINT* value);
// "red,green,blue", each 0..255, stored as red | green << 8 | blue << 16.
bool ParseThemeColour(const char* text, COLORREF* value);

// Where a control's attributes come from: its own element, then its profile
// (the first child of "profiles" named by its "profile" attribute).
class CThemeAttributes {
 public:
  CThemeAttributes(const tinyxml2::XMLElement* element, const tinyxml2::XMLElement* profiles);
  const tinyxml2::XMLElement* Element() const { return element_; }
  const tinyxml2::XMLElement* Profile() const { return profile_; }
  // The attribute's text from the element, else from the profile, else null.
  const char* Find(const char* name) const;

  bool Int(const char* name, int* value) const { return ParseThemeInt(Find(name), value); }
  bool Bool(const char* name, bool* value) const { return ParseThemeBool(Find(name), value); }
  bool Pair(const char* name, POINT* value) const { return ParseThemePair(Find(name), value); }
  bool Colour(const char* name, COLORREF* value) const {
    return ParseThemeColour(Find(name), value);
  }

 private:
  const tinyxml2::XMLElement* element_;
  const tinyxml2::XMLElement* profile_ = nullptr;
};

}  // namespace skin
