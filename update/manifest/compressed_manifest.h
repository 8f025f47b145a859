// "update.rxml": the manifest as the server sends it, an archive holding
// the entry "update.xml". A RAR archive when it starts with "Rar!",
// otherwise a ZIP archive.
#pragma once

#include <cstddef>
#include <string>

namespace update {

extern const char kManifestEntryName[];  // "update.xml"
extern const char kManifestFileName[];   // "update.rxml"

// Unpacks the entry entryName of the archive in bytes into *text. False
// when the archive cannot be read or has no such entry (*text untouched).
bool ExtractManifest(const void* bytes, size_t length, const std::string& entryName,
                     std::string* text);

}  // namespace update
