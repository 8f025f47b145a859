// The saved copy of the last applied manifest ("update.xml" in the
// installation folder, the exact text that was applied) and the marker of a
// finished silent download ("silent.dat").
#pragma once

#include <string>

namespace core {
class CLogImplW;
}

namespace update {

// Writes text anew into "update.xml" in folder. Nothing is written for a
// folder shorter than 4 characters or an empty text; false then and when
// the file cannot be written.
bool SaveManifestCopy(const std::wstring& folder, const std::string& text, core::CLogImplW* log);

// Reads "update.xml" of folder into *text. False, and *text untouched, when
// the file is missing or unreadable.
bool LoadManifestCopy(const std::wstring& folder, std::string* text, core::CLogImplW* log);

// "silent.dat": present after a silent download whose result no normal run
// has applied yet.
bool CreateSilentMarker(const std::wstring& folder);
bool SilentMarkerExists(const std::wstring& folder);
bool DeleteSilentMarker(const std::wstring& folder);

}  // namespace update
