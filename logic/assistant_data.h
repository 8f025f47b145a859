// The data the launcher sends its assistant: the record and icon entries
// filled from the launcher's state (FillDataForAssistant), and their writing
// to the pipe with the log block that shows them (SendDataToAssistant).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/assistant_protocol.h"
#include "core/log/launcher_log.h"
#include "core/pipe_endpoint.h"

namespace logic {

// The launcher's file in every installation folder.
const wchar_t kLauncherName[] = L"Launcher.exe";

struct AssistantData {
  core::AssistantRecord record = {};
  std::vector<core::AssistantIconEntry> icons;
};

// An application shortcut: its name and its path in the installation.
struct AssistantApp {
  std::wstring name;
  std::wstring exec;
  bool added = true;
};

// What FillDataForAssistant takes from the launcher.
struct AssistantInputs {
  std::wstring installFolder;
  std::wstring serverUrl;  // the selected server
  std::wstring shortName, fullName, iconName, regPath;
  std::wstring clientProcess;  // the game client's executable name
  // The uninstall entry's attributes of the configuration; absent ones
  // give "empty".
  std::optional<std::wstring> helpLink, urlInfoAbout, urlUpdateInfo;
  bool iconCreatePrograms = false;
  bool iconCreateProgramsFolder = false;
  std::vector<AssistantApp> intAppChanges;  // the checker's, in their order
  // rmInstall and rmSetLongName: the previous application list goes first
  // (as removals), "applist.dat" is deleted, the launcher's own shortcut is
  // added last.
  bool installOrRename = false;
  std::vector<AssistantApp> oldApps;
  // SetLongName: the rename arguments that replace chTemp.
  std::optional<std::wstring> renameArguments;
};

// Fills data from inputs, logging one line. False (nothing to send) when
// the user name cannot be read or a value does not fit its field; the log
// names the field. bIconStartMenu stays 0.
bool FillDataForAssistant(const AssistantInputs& inputs, core::CLogImplW* log, AssistantData& data);

// Writes command, the record (not for InstallKB) and the icon entries to
// pipe, logging the block of what was sent. False when a write fails.
bool SendDataToAssistant(uint32_t command, AssistantData& data, core::CPipeEndpoint& pipe,
                         core::CLogImplW* log);

// The desktop folder that receives the launcher's desktop shortcut; empty
// when the system does not give it.
std::wstring DesktopShortcutFolder();

}  // namespace logic
