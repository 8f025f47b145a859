/*
 * Walks a tinyxml2 element tree by a slash-separated path and turns the end of the walk into typed
 * values. QueryPath does the walk and reports how far it got. QueryElement and ValueAt accept its
 * result only when the whole path was used up with the wanted kind. The typed readers and the
 * ...Or helpers build on ValueAt and write their output only on success, so a caller's default
 * survives a failed lookup.
 */
#include "core/config/config_query.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace core {
namespace {

// Segment names longer than this stop the walk with kNone before any child lookup is made.
const size_t kMaxSegment = 255;

}  // namespace

QueryResult QueryPath(const tinyxml2::XMLElement* start, const char* path) {
  QueryResult result;
  if (!start || !path) return result;
  const tinyxml2::XMLElement* current = start;
  size_t at = 0;
  const size_t length = std::strlen(path);
  // Each pass takes the text up to the next slash: for "log/logHTTP/@enable" the passes see "log",
  // "logHTTP" and then "@enable", the last with complete set, ending in kAttribute.
  for (;;) {
    const char* slash = std::strchr(path + at, '/');
    const size_t end = slash ? static_cast<size_t>(slash - path) : length;
    const std::string segment(path + at, end - at);
    result.lastSegment = at;
    result.complete = end == length;
    // An empty segment, as in "a//b" or a trailing slash, stops at the current element; complete
    // is true only when that empty segment is the end of the path.
    if (segment.empty()) {
      result.element = current;
      result.kind = QueryKind::kElement;
      return result;
    }
    if (segment == "text()") {
      result.element = current;
      // Only a text node that is the element's first child counts; an element whose first child is
      // a comment or another element gives kNone.
      const tinyxml2::XMLNode* first = current->FirstChild();
      if (first && first->ToText()) {
        result.kind = QueryKind::kText;
        result.value = first->Value();
      }
      return result;
    }
    if (segment[0] == '@') {
      result.element = current;
      const char* value = current->Attribute(segment.c_str() + 1);
      if (value) {
        result.kind = QueryKind::kAttribute;
        result.value = value;
      }
      return result;
    }
    if (segment.size() > kMaxSegment) return result;
    const tinyxml2::XMLElement* child = current->FirstChildElement(segment.c_str());
    if (!child) return result;
    current = child;
    if (result.complete) {
      result.element = current;
      result.kind = QueryKind::kElement;
      return result;
    }
    at = end + 1;
  }
}

const tinyxml2::XMLElement* QueryElement(const tinyxml2::XMLElement* start, const char* path) {
  const QueryResult r = QueryPath(start, path);
  return r.kind == QueryKind::kElement && r.complete ? r.element : nullptr;
}

namespace {

// The value of a text or attribute lookup that ended the path.
const char* ValueAt(const tinyxml2::XMLElement* start, const char* path) {
  const QueryResult r = QueryPath(start, path);
  if (!r.complete || (r.kind != QueryKind::kText && r.kind != QueryKind::kAttribute)) return nullptr;
  return r.value;
}

}  // namespace

bool QueryText(const tinyxml2::XMLElement* start, const char* path, std::string* value) {
  const char* text = ValueAt(start, path);
  if (!text) return false;
  *value = text;
  return true;
}

bool ParseBool(const char* text, bool* value) {
  if (!text) return false;
  const size_t length = std::strlen(text);
  if (length == 1 && (text[0] == '0' || text[0] == '1')) {
    *value = text[0] == '1';
    return true;
  }
  if (length <= 4 && std::strncmp(text, "true", length) == 0) {
    *value = true;
    return true;
  }
  if (length <= 5 && std::strncmp(text, "false", length) == 0) {
    *value = false;
    return true;
  }
  return false;
}

bool QueryBool(const tinyxml2::XMLElement* start, const char* path, bool* value) {
  return ParseBool(ValueAt(start, path), value);
}

bool QueryInt(const tinyxml2::XMLElement* start, const char* path, int* value) {
  const char* text = ValueAt(start, path);
  // The whole text must be a base-10 number: for "12abc" end stops on "a" and the value is
  // refused; the range check matters where long is wider than int.
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  if (errno || *end || number < INT32_MIN || number > INT32_MAX) return false;
  *value = static_cast<int>(number);
  return true;
}

bool BoolOr(const tinyxml2::XMLElement* start, const char* path, bool fallback) {
  // The fallback doubles as the output, which QueryBool leaves alone on failure.
  QueryBool(start, path, &fallback);
  return fallback;
}

int IntOr(const tinyxml2::XMLElement* start, const char* path, int fallback) {
  QueryInt(start, path, &fallback);
  return fallback;
}

std::string TextOr(const tinyxml2::XMLElement* start, const char* path,
                   const std::string& fallback) {
  std::string value = fallback;
  QueryText(start, path, &value);
  return value;
}

}  // namespace core
