// LogDecode.exe turns an enciphered request log back into its text.
#include <gtest/gtest.h>

#include "core/log/cypher_log.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace {

TEST(LogDecodeTool, PrintsExactlyTheBytesWritten) {
  test::TempFolder folder;
  const std::wstring log = folder / L"1234.main.log";
  const std::string key = "\x01\x23\x45\x67\x89\xab\xcd\xef\x10\x32";
  std::string written;
  // Two writers open the same log one after the other. The decoded output must hold both texts in
  // order, so the second open adds to the file.
  for (int run = 0; run < 2; ++run) {
    core::CCypherLog writer;
    ASSERT_TRUE(writer.OpenEncipheredWide(log.c_str(), key.data(),
                                          static_cast<uint32_t>(key.size()), 4096));
    std::string text = "\xef\xbb\xbfGET /update.rxml HTTP/1.1\r\n\r\n";
    for (int i = 0; i < 200; ++i) text += "Header-" + std::to_string(i * run) + ": value\r\n";
    // Twelve bytes, including a zero, 0x01 and 0xff, so bytes that are not text must pass through
    // the decoder unchanged.
    text += std::string("\0\x01\xff binary\r\n", 12);
    ASSERT_TRUE(writer.Write(text.data(), static_cast<uint32_t>(text.size())));
    written += text;
  }

  const std::wstring out = folder / L"decoded.txt";
  // The key argument spells the same ten key bytes in hex.
  ASSERT_EQ(0, test::RunProcess(LOG_DECODE_EXE_PATH,
                                L"\"" + log + L"\" 0123456789abcdef1032 \"" + out + L"\"",
                                folder.Path()));
  EXPECT_EQ(written, test::ReadFileBytes(out));

  // A wrong key must make the tool fail with exit code 1.
  EXPECT_EQ(1, test::RunProcess(LOG_DECODE_EXE_PATH,
                                L"\"" + log + L"\" 00112233 \"" + folder / L"wrong.txt" + L"\"",
                                folder.Path()));
  // A key that is not hex, given without an output path, also ends with exit code 1.
  EXPECT_EQ(1, test::RunProcess(LOG_DECODE_EXE_PATH, L"\"" + log + L"\" xyz", folder.Path()));
}

}  // namespace
