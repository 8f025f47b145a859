// The archive fixtures made by make_rar_fixtures.sh and make_zip_fixtures.sh,
// and the large archives the tests make at run time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/archive/simple_read_stream.h"
#include "support/native_process.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace test {

inline std::string Fixture(const wchar_t* name) {
  return ReadFileBytes(std::wstring(LAUNCHER_FIXTURES_DIR) + name);
}

// A memory stream over a copy of bytes, as the readers take it.
inline std::unique_ptr<core::ISimpleReadStream> StreamOf(const std::string& bytes) {
  return std::make_unique<core::CSimpleMemReadStream>(bytes.data(),
                                                        static_cast<int32_t>(bytes.size()));
}

// large.rar holds "big\large.bin" (these bytes, more than two unpack
// windows) and then "after.txt" (kLargeRarAfter).
inline std::string LargeRarContent() {
  uint32_t x = 20261212;
  std::string block;
  for (int i = 0; i < 4088; ++i) {
    x = x * 1103515245u + 12345u;
    block.push_back(static_cast<char>((x >> 16) & 0xFF));
  }
  std::string content;
  char number[16];
  for (int k = 0; k < 2404; ++k) {
    snprintf(number, sizeof number, "%08d", k);
    content += number + block;
  }
  return content;
}
const char kLargeRarAfter[] = "after the large file\n";

// Writes stored.zip and deflated.zip into folder with Python's zipfile (run
// natively): the folder entry "big/", "big/big.bin" (3 MiB of random bytes
// and text in turns, also written beside them as big.bin) and "after.txt"
// (kLargeRarAfter). False when Python failed or took more than a minute.
inline bool MakeLargeZips(const std::wstring& folder) {
  const std::string unixFolder = UnixPath(folder);
  if (unixFolder.empty()) return false;
  const char script[] =
      "import random, sys, zipfile\n"
      "out = sys.argv[1]\n"
      "rnd = random.Random(20261212)\n"
      "words = [b'word%d' % i for i in range(300)]\n"
      "parts, size = [], 0\n"
      "while size < 3 << 20:\n"
      "    if rnd.random() < 0.5:\n"
      "        part = rnd.randbytes(rnd.randrange(1, 65536))\n"
      "    else:\n"
      "        part = b' '.join(rnd.choice(words) for _ in range(rnd.randrange(1, 8000)))\n"
      "    parts.append(part)\n"
      "    size += len(part)\n"
      "big = b''.join(parts)\n"
      "open(out + '/big.bin', 'wb').write(big)\n"
      "for name, method in (('stored', zipfile.ZIP_STORED), ('deflated', zipfile.ZIP_DEFLATED)):\n"
      "    with zipfile.ZipFile(out + '/' + name + '.zip', 'w', method) as z:\n"
      "        z.writestr('big/', b'')\n"
      "        z.writestr('big/big.bin', big)\n"
      "        z.writestr('after.txt', b'after the large file\\n')\n";
  int code = -1;
  return RunNativeProgram(NATIVE_PYTHON_PATH, {"-B", "-c", script, unixFolder},
                          folder + L"\\zips.log", 60000, &code) &&
         code == 0;
}

}  // namespace test
