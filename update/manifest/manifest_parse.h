// Readers of the single elements of an update manifest. Values are UTF-8 in
// the document and wide in the model; a missing attribute keeps the default.
#pragma once

#include <cstdint>
#include <string>

#include <tinyxml2.h>

#include "update/manifest/manifest_types.h"

namespace update {

// PACK attributes type, platform, file, crc and size into *pack, which the
// caller has set to its defaults. Always true.
bool ParsePack(const tinyxml2::XMLElement* element, PackInfo* pack);

// A FILE entry: its lower-cased path, crc and size. Always true.
bool ParseFile(const tinyxml2::XMLElement* element, std::wstring* path, uint32_t* crc,
               uint32_t* size);

// The INFO of the PACK whose lang equals language (byte for byte) into *app,
// all but pack. False when the PACK has no such INFO.
bool ParseExtApp(const tinyxml2::XMLElement* pack, const std::string& language, ExtAppInfo* app);
bool ParseIntApp(const tinyxml2::XMLElement* pack, const std::string& language, IntAppInfo* app);

// The FILE entries of element: the first child named FILE, then every
// following sibling element whatever its name. Null when there is none.
const tinyxml2::XMLElement* FirstFileEntry(const tinyxml2::XMLElement* element);
const tinyxml2::XMLElement* NextFileEntry(const tinyxml2::XMLElement* entry);

// An unsigned decimal as "%u" reads it; 0 when text is null or no number.
uint32_t ParseUnsigned(const char* text);

// Lower case of a path or name, as the model keys it.
std::wstring LowerPath(const std::wstring& text);

}  // namespace update
