// File versions: the running executable's, for the log and the user agent,
// and any program's, as the post-update actions record the client's.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace core {

// The four parts of a fixed file version, most significant first.
using FileVersionParts = std::array<uint16_t, 4>;

// The fixed file version of the file at path. False (detail in GetLastError)
// when the file has no version resource or it cannot be read.
bool FileVersion(const std::wstring& path, FileVersionParts* parts);
// "%d.%d.%d.%d" of that version; empty when FileVersion fails.
std::wstring FileVersionText(const std::wstring& path);

// FileVersionText of the running executable; "0.0.0.0" when it has none or
// it cannot be read.
std::wstring ExecutableVersion();

}  // namespace core
