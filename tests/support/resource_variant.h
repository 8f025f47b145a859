// Programs of the build with resources of a test's own: a launcher whose
// embedded configuration a test changed (the archive unpacked, config.xml
// edited, packed again by the build's archive writer and put back), and a
// program given a file version it was built without.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/executable_version.h"

namespace test {

// Puts bytes as the resource of type and id (language neutral) into the
// program file (in place), replacing one there; false when the file's
// resources cannot be rewritten.
bool ReplaceResource(const std::wstring& file, const wchar_t* type, const wchar_t* id,
                     const std::string& bytes);

// Changes the config.xml of the embedded archive of the launcher file exe
// in place: edit gets its text (UTF-8) and returns false to refuse. The
// unpacked files and the new archive go below work (made when missing).
// False when the archive cannot be read, edit refuses, or the new archive
// cannot be written or put back; *log, when given, receives the archive
// writer's output.
bool EditEmbeddedConfig(const std::wstring& exe, const std::wstring& work,
                        const std::function<bool(std::string*)>& edit, std::string* log = nullptr);

// Inserts more at the end of the common element of the configuration text;
// false when it has none.
bool AddToCommon(std::string* config, const std::string& more);

// Gives the program exe (in place) the version resource of the program
// from, with its fixed file version set to version. False when from has
// no version resource or exe cannot be rewritten.
bool StampFileVersion(const std::wstring& exe, const std::wstring& from,
                      const core::FileVersionParts& version);

}  // namespace test
