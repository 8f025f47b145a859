// Speed of removing a large installation: 20,000 files in 200 folders in
// the prefix's temporary folder, registered in a slot of a product of its
// own and removed by the real assistant (a copy of Launcher.exe driven as
// the launcher drives it), from the start of the assistant to its result.
// Prints the time and the files per second.
#include <windows.h>
#include <shlwapi.h>

#include <cstdio>
#include <string>

#include "assistant/assistant_run.h"
#include "bench_measure.h"
#include "core/registry.h"
#include "support/temp_folder.h"

namespace {

const int kFolders = 200;
const int kFilesPerFolder = 100;
const wchar_t kRegPath[] = L"SOFTWARE\\Launcher Bench\\Uninstall";
const DWORD kLongestRunMs = 30 * 60 * 1000;

bool MakeInstallation(const std::wstring& root) {
  if (!test::MakeFolder(root) || !test::WriteFileBytes(root + L"\\Launcher.exe", "launcher"))
    return false;
  const std::string content(512, 'x');
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::wstring sub = root + L"\\data " + std::to_wstring(folder);
    if (!test::MakeFolder(sub)) return false;
    for (int file = 0; file < kFilesPerFolder; ++file)
      if (!test::WriteFileBytes(sub + L"\\file " + std::to_wstring(file) + L".bin", content))
        return false;
  }
  return true;
}

}  // namespace

int main() {
  test::TempFolder temp;
  const std::wstring game = temp / L"Game";
  if (!MakeInstallation(game)) {
    std::printf("could not make the installation\n");
    return 1;
  }
  core::CRegKey slots;
  if (!slots.Create(HKEY_LOCAL_MACHINE, std::wstring(kRegPath) + L"\\Install") ||
      !slots.WriteString(L"Directory", game)) {
    std::printf("could not register the installation\n");
    return 1;
  }
  slots.Close();
  const int files = kFolders * kFilesPerFolder;
  int exitCode = 0;
  {
    test::CAssistantRun run(temp.Path());
    run.inputs.installFolder = game;
    run.inputs.fullName = L"Launcher Bench";
    run.inputs.iconName = L"Launcher Bench";
    run.inputs.regPath = kRegPath;
    run.inputs.clientProcess = L"client.exe";
    const double start = bench::Seconds();
    const bool done = run.Run(core::eLauncherCmd_Uninstall, kLongestRunMs);
    const double seconds = bench::Seconds() - start;
    const bool gone = ::GetFileAttributesW(game.c_str()) == INVALID_FILE_ATTRIBUTES;
    std::printf("uninstall of %d files in %d folders: %s, error %u, folder %s\n", files, kFolders,
                done ? "answered" : "no answer", run.Error(), gone ? "removed" : "left");
    std::printf("time %.2f s, %.0f files/s\n", seconds, files / seconds);
    exitCode = done && gone && run.Error() == 0 ? 0 : 1;
  }
  ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Launcher Bench");
  return exitCode;
}
