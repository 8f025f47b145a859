// Releases for tests, made by the distributors' release builder
// tools/release/make_release.py, which runs natively: a client tree written
// from a table, a JSON pack description, and the builder's output folder
// with the packs, "update.xml" and "update.rxml".
#pragma once

#include <string>
#include <vector>

namespace test {

// One file of a client tree: its path below the tree (backslashes; folders
// are created) and its bytes.
struct TreeFile {
  std::wstring path;
  std::string bytes;
};

// Writes every file below folder, which must exist.
bool WriteTree(const std::wstring& folder, const std::vector<TreeFile>& files);

struct ReleaseInputs {
  std::wstring client;      // the client folder
  std::string description;  // the JSON pack description (UTF-8)
  std::wstring previous;    // update.xml of the previous release, or empty
  std::wstring launcher;    // a launcher executable for the release, or empty
};

// Runs the builder into the folder out (made by the builder). The
// description and the builder's output go beside it (out + ".json",
// out + ".log"); *log, when given, receives that output. True when the
// builder exited with 0.
bool BuildRelease(const ReleaseInputs& inputs, const std::wstring& out, std::string* log = nullptr);

}  // namespace test
