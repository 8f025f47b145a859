// A launcher log that keeps its lines in memory, for tests that check what
// a flow writes to the log.
#pragma once

#include <string>

#include "core/log/launcher_log.h"

namespace test {

class LineLog : public core::CLogImplW {
 public:
  bool WriteLine(const std::wstring& text, bool newLine) override {
    text_ += text;
    if (newLine) text_ += L"\n";
    return true;
  }
  bool WriteBlankLines(int count) override {
    text_.append(static_cast<size_t>(count), L'\n');
    return true;
  }
  // Whether one whole line of the log is line.
  bool HasLine(const std::wstring& line) const {
    return (L"\n" + text_).find(L"\n" + line + L"\n") != std::wstring::npos;
  }
  std::wstring text_;
};

}  // namespace test
