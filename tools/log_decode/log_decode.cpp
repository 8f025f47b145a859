// LogDecode: prints the text of an enciphered request log.
//   LogDecode.exe <log file> <key as hexadecimal digits> [output file]
// Without an output file the text goes to standard output as it was written.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "core/file.h"
#include "core/log/cypher_log.h"
#include "core/text.h"

namespace {

// Turns each pair of hex digits into one key byte, high digit first, in either letter case: "0aFF"
// gives the bytes 0x0A and 0xFF. An empty or odd-length string, or any other character, returns
// false, and key may then hold the bytes parsed before it.
bool ParseHexKey(const std::wstring& hex, std::string* key) {
  if (hex.empty() || hex.size() % 2) return false;
  key->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (size_t j = i; j < i + 2; ++j) {
      const wchar_t c = hex[j];
      int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                  : c >= L'a' && c <= L'f' ? c - L'a' + 10
                  : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                           : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    // Two digits give at most 255, so the cast keeps all eight bits.
    key->push_back(static_cast<char>(value));
  }
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "LogDecode: %s\n", message.c_str());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3 || argc > 4)
    return Fail("usage: LogDecode.exe <log file> <key as hexadecimal digits> [output file]");
  std::string key;
  if (!ParseHexKey(argv[2], &key)) return Fail("the key must be an even number of hex digits");
  std::string file;
  if (!core::ReadWholeFile(argv[1], file))
    return Fail("cannot read " + core::WideToUtf8(argv[1]));
  std::string text, error;
  // The result is kept, not acted on yet: whatever text the decoder produced is written out first,
  // and only then is a failure reported.
  const bool complete = core::DecodeCypherLog(file, key, &text, &error);
  if (argc == 4) {
    core::CFileT<wchar_t> out = core::OpenFile(argv[3], GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!out.IsOpen() || !core::WriteAll(out.Get(), text.data(), text.size()))
      return Fail("cannot write " + core::WideToUtf8(argv[3]));
  } else {
    // Binary mode stops the C runtime turning "\n" into "\r\n", so standard output gets exactly
    // the decoded bytes.
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  // Exit code 0 only when the whole log decoded; otherwise 1, with the error on standard error
  // after the text.
  return complete ? 0 : Fail(error);
}
