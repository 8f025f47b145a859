// The archive fixtures made by make_rar_fixtures.sh and make_zip_fixtures.sh.
#pragma once

#include <memory>
#include <string>

#include "support/temp_folder.h"
#include "test_paths.h"
#include "update/archive/simple_read_stream.h"

namespace test {

inline std::string Fixture(const wchar_t* name) {
  return ReadFileBytes(std::wstring(LAUNCHER_FIXTURES_DIR) + name);
}

// A memory stream over a copy of bytes, as the readers take it.
inline std::unique_ptr<update::ISimpleReadStream> StreamOf(const std::string& bytes) {
  return std::make_unique<update::CSimpleMemReadStream>(bytes.data(),
                                                        static_cast<int32_t>(bytes.size()));
}

}  // namespace test
