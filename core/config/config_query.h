// Lookups in the configuration documents by a path of segments separated by
// "/": element names step to the first child of that name, "text()" ends at
// the element's text, "@name" at an attribute. A caller takes a value only
// when the lookup reached the end of the path with the kind it asked for;
// otherwise the default applies.
#pragma once

#include <string>

#include <tinyxml2.h>

namespace core {

enum class QueryKind { kNone, kElement, kText, kAttribute };

struct QueryResult {
  const tinyxml2::XMLElement* element = nullptr;  // the element reached
  QueryKind kind = QueryKind::kNone;
  size_t lastSegment = 0;  // where the last segment looked at starts in the path
  bool complete = false;   // the last segment looked at ended the path
  // For kText the text node's value, for kAttribute the attribute's value.
  const char* value = nullptr;
};

QueryResult QueryPath(const tinyxml2::XMLElement* start, const char* path);

// The element at path (which names elements only), or null.
const tinyxml2::XMLElement* QueryElement(const tinyxml2::XMLElement* start, const char* path);

// Typed readers: true and the value when found in the right form, else
// false and *value untouched (so it keeps the caller's default).
bool QueryText(const tinyxml2::XMLElement* start, const char* path, std::string* value);
bool QueryBool(const tinyxml2::XMLElement* start, const char* path, bool* value);
bool QueryInt(const tinyxml2::XMLElement* start, const char* path, int* value);

// The value forms of a bool: "0"/"1"; a longer text compared over its own
// length with "true", then "false" ("t", "tru" and "" are true).
bool ParseBool(const char* text, bool* value);

// Readers that return the default when the value is absent or malformed.
bool BoolOr(const tinyxml2::XMLElement* start, const char* path, bool fallback);
int IntOr(const tinyxml2::XMLElement* start, const char* path, int fallback);
std::string TextOr(const tinyxml2::XMLElement* start, const char* path, const std::string& fallback);

}  // namespace core
