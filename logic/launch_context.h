// What every flow of the launcher reads: the start-up values, the run mode,
// the installation folder and the configuration, owned by CLogic and shared
// by reference with its collaborators on the user-interface thread.
#pragma once

#include <windows.h>

#include <string>

#include "core/config/launcher_config.h"
#include "core/log/launcher_log.h"
#include "core/run_command.h"
#include "core/run_mode.h"

namespace logic {

// The switches the entry read from the command line.
struct StartupFlags {
  std::wstring uninstallPath;
  bool fast = false;
  bool restart = false;
  bool automatic = false;  // "/auto" or the configuration's unattended installation
  bool startedByClient = false;
  bool startedByClientCritical = false;
};

struct LaunchContext {
  core::CLogImplW* log = nullptr;  // the entry's; may be null
  core::CLauncherConfig config;
  StartupFlags flags;
  int rc = core::rcNone;
  std::wstring rcArgument;
  core::RunModeDecision runMode;
  std::wstring installFolder;
  HWND clientWindow = nullptr;  // the game client that asked for "/download"
  std::string languageCode;     // the chosen language, for the manifest's texts
  bool ucrtPresent = true;      // the Windows update with the universal C runtime

  int Mode() const { return runMode.mode; }
  bool SinglePage() const { return config.theme.singlePageMode; }
  // Writes a line when there is a log.
  void Log(const std::wstring& text, bool newLine = true) const {
    if (log) log->WriteLine(text, newLine);
  }
  void LogBlank() const {
    if (log) log->WriteBlankLines(1);
  }
  // The renaming copy's arguments after its installation folder: the new
  // folder, the old identity and the action id.
  const std::wstring& RenameArguments() const { return rcArgument; }
  // installFolder\name
  std::wstring InFolder(const std::wstring& name) const { return installFolder + L"\\" + name; }
};

}  // namespace logic
