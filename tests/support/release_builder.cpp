/*
 * Writes client trees and builds releases with the native Python release builder. WriteTree
 * creates each file's folders and then writes its bytes. BuildRelease writes the description
 * beside out, turns each nonempty input path into a Unix path for the native program, and runs the
 * builder with a time limit. Its output file is read back as the log.
 */
#include "support/release_builder.h"

#include <windows.h>

#include "support/native_process.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace test {

namespace {

const DWORD kBuildMs = 120000;  // only guards against a hang

// For "a\b\c.txt" this creates root\a and then root\a\b; the last part is the file and is not
// created here. A folder that already exists is accepted.
bool MakeFolders(const std::wstring& root, const std::wstring& path) {
  for (size_t slash = path.find(L'\\'); slash != std::wstring::npos;
       slash = path.find(L'\\', slash + 1)) {
    const std::wstring folder = root + L"\\" + path.substr(0, slash);
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  }
  return true;
}

}  // namespace

bool WriteTree(const std::wstring& folder, const std::vector<TreeFile>& files) {
  for (const TreeFile& file : files)
    if (!MakeFolders(folder, file.path) || !WriteFileBytes(folder + L"\\" + file.path, file.bytes))
      return false;
  return true;
}

bool BuildRelease(const ReleaseInputs& inputs, const std::wstring& out, std::string* log) {
  const std::wstring description = out + L".json", output = out + L".log";
  if (!WriteFileBytes(description, inputs.description)) return false;
  // "-B" is a Python option and so comes before the script.
  std::vector<std::string> arguments = {"-B", RELEASE_BUILDER_SCRIPT};
  const std::pair<const char*, std::wstring> paths[] = {{"--client", inputs.client},
                                                        {"--description", description},
                                                        {"--out", out},
                                                        {"--previous", inputs.previous},
                                                        {"--launcher", inputs.launcher}};
  for (const auto& path : paths) {
    // An empty input gets no flag at all.
    if (path.second.empty()) continue;
    const std::string unixPath = UnixPath(path.second);
    // A path with no Unix form fails the build before the builder runs.
    if (unixPath.empty()) return false;
    arguments.insert(arguments.end(), {path.first, unixPath});
  }
  int code = -1;
  const bool finished = RunNativeProgram(NATIVE_PYTHON_PATH, arguments, output, kBuildMs, &code);
  // The log is read even when the build failed, so a failing test can show it.
  if (log) *log = ReadFileBytes(output);
  return finished && code == 0;
}

}  // namespace test
