// Writes 32-bit pictures as PNG files, for the screenshot tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screenshot {

// Writes width x height pixels (R, G, B, A bytes, rows from the top) to the
// file at path as an 8-bit RGBA PNG. False when the file cannot be written.
bool WriteRgbaPng(const std::wstring& path, int width, int height,
                  const std::vector<uint8_t>& rgba);

}  // namespace screenshot
