// Helpers of the localisation tests: ".lso" string tables made in memory and
// a launcher log on a temporary file that is read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/log/launcher_log.h"
#include "support/temp_folder.h"

namespace test {

inline void AppendUint32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// The bytes of a ".lso" file holding texts (UTF-8).
inline std::vector<uint8_t> LsoBytes(const std::vector<std::string>& texts, uint32_t reserved = 0) {
  std::vector<uint8_t> bytes;
  AppendUint32(bytes, static_cast<uint32_t>(texts.size()));
  AppendUint32(bytes, reserved);
  for (const std::string& text : texts) {
    AppendUint32(bytes, static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  return bytes;
}

// count texts: an empty string 0, then tag + " 1", tag + " 2", ...
inline std::vector<std::string> NumberedTexts(size_t count, const std::string& tag) {
  std::vector<std::string> texts(count);
  for (size_t i = 1; i < count; ++i) texts[i] = tag + " " + std::to_string(i);
  return texts;
}

// A UTF-8 launcher log in a temporary folder; Text() closes it and gives
// what was written.
class LogCapture {
 public:
  LogCapture() {
    log_.Open((folder_ / L"launcher.log").c_str());
    log_.SetUtf8(true);
  }
  core::CLogImplW* Log() { return &log_; }
  std::string Text() {
    log_.Close();
    return ReadFileBytes(folder_ / L"launcher.log");
  }

 private:
  TempFolder folder_;
  core::CLogImplW log_;
};

}  // namespace test
