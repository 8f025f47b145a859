/*
 * Reads the single elements of a manifest from a tinyxml2 tree into the model structs: PACK
 * attributes, FILE entries and the per-language INFO of application packs. UTF-8 values become
 * wide strings, and FILE paths are lower-cased to match the model's keys. The anonymous helpers
 * map a type name, fetch a wide attribute or child text, and pick the INFO for a language. The
 * public readers combine these helpers, and the FILE walk pairs a first FILE child with every
 * later sibling element.
 */
#include "update/manifest/manifest_parse.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/config/config_query.h"
#include "core/text.h"

namespace update {
namespace {

// The match is exact and case-sensitive, so "Full" or an unlisted name gives ptUnknown, as does a
// null text.
PackType TypeOf(const char* text) {
  if (!text) return ptUnknown;
  static const struct {
    const char* name;
    PackType type;
  } kTypes[] = {{"full", ptFull}, {"ext", ptExt}, {"int", ptInt}, {"add", ptAdd},
                {"increment", ptIncrement}};
  for (const auto& t : kTypes)
    if (std::strcmp(text, t.name) == 0) return t.type;
  return ptUnknown;
}

std::wstring WideAttribute(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? core::Utf8ToWide(value) : std::wstring();
}

// The text of child (NAME, EXEC, ...) of info; "" when missing or empty.
std::wstring ChildText(const tinyxml2::XMLElement* info, const char* path) {
  std::string text;
  if (!core::QueryText(info, path, &text)) return std::wstring();
  return core::Utf8ToWide(text);
}

// Returns the first INFO child whose lang equals language. An INFO without lang is skipped, and
// null means the pack offers nothing in that language.
const tinyxml2::XMLElement* FindInfo(const tinyxml2::XMLElement* pack,
                                     const std::string& language) {
  for (const tinyxml2::XMLElement* info = pack->FirstChildElement("INFO"); info;
       info = info->NextSiblingElement("INFO")) {
    const char* lang = info->Attribute("lang");
    if (lang && language == lang) return info;
  }
  return nullptr;
}

}  // namespace

uint32_t ParseUnsigned(const char* text) {
  unsigned int value = 0;
  // sscanf stops at the first non-digit, so "12ab" gives 12, while "ab" or "" gives 0.
  if (!text || std::sscanf(text, "%u", &value) != 1) return 0;
  return value;
}

std::wstring LowerPath(const std::wstring& text) { return core::LowerCase(text); }

bool ParsePack(const tinyxml2::XMLElement* element, PackInfo* pack) {
  if (const char* type = element->Attribute("type")) pack->type = TypeOf(type);
  // Any platform text but "32" or "64" leaves the caller's default.
  if (const char* platform = element->Attribute("platform")) {
    if (std::strcmp(platform, "32") == 0)
      pack->platform = pp32;
    else if (std::strcmp(platform, "64") == 0)
      pack->platform = pp64;
  }
  if (element->Attribute("file")) pack->file = WideAttribute(element, "file");
  const char* crc = element->Attribute("crc");
  // An empty crc keeps the default, whereas an empty size attribute still overwrites it with 0.
  if (crc && *crc) pack->crc = ParseUnsigned(crc);
  if (element->Attribute("size")) pack->size = ParseUnsigned(element->Attribute("size"));
  return true;
}

// Unlike ParsePack, every output is overwritten, so a missing attribute yields an empty path or 0.
bool ParseFile(const tinyxml2::XMLElement* element, std::wstring* path, uint32_t* crc,
               uint32_t* size) {
  *path = LowerPath(WideAttribute(element, "file"));
  *crc = ParseUnsigned(element->Attribute("crc"));
  *size = ParseUnsigned(element->Attribute("size"));
  return true;
}

bool ParseExtApp(const tinyxml2::XMLElement* pack, const std::string& language, ExtAppInfo* app) {
  const tinyxml2::XMLElement* info = FindInfo(pack, language);
  if (!info) return false;
  app->name = ChildText(info, "NAME/text()");
  app->exec = ChildText(info, "EXEC/text()");
  app->cmdl = ChildText(info, "CMDL/text()");
  std::wstring help = ChildText(info, "HELP/text()");
  // Turns each literal backslash-n pair into a newline. The next search starts one past the
  // inserted character, so "a\nb\nc" written with literal pairs becomes three lines.
  for (size_t at = help.find(L"\\n"); at != std::wstring::npos; at = help.find(L"\\n", at + 1))
    help.replace(at, 2, 1, L'\n');
  app->help = help;
  // sel is true unless the INFO carries a sel attribute for ParseBool to read.
  app->sel = true;
  if (const char* sel = info->Attribute("sel")) core::ParseBool(sel, &app->sel);
  return true;
}

bool ParseIntApp(const tinyxml2::XMLElement* pack, const std::string& language, IntAppInfo* app) {
  const tinyxml2::XMLElement* info = FindInfo(pack, language);
  if (!info) return false;
  app->name = ChildText(info, "NAME/text()");
  app->exec = ChildText(info, "EXEC/text()");
  return true;
}

const tinyxml2::XMLElement* FirstFileEntry(const tinyxml2::XMLElement* element) {
  return element ? element->FirstChildElement("FILE") : nullptr;
}

const tinyxml2::XMLElement* NextFileEntry(const tinyxml2::XMLElement* entry) {
  // Any element name continues the walk, not only FILE.
  return entry->NextSiblingElement();
}

}  // namespace update
