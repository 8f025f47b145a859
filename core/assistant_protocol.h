// What the launcher and its elevated assistant say to each other: the
// commands and error codes, the two window messages the assistant sends,
// the pipe's name and the fixed-size data record with its icon entries,
// byte for byte as they cross the pipe (little-endian, UTF-16LE texts
// zero-terminated inside their arrays, the rest of each array zero).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

// The command word, the first four bytes the launcher writes.
enum LauncherCmd : uint32_t {
  eLauncherCmd_Install = 1,
  eLauncherCmd_InstallKB = 2,  // travels without a record
  eLauncherCmd_Uninstall = 3,
  eLauncherCmd_GetRights = 4,
  eLauncherCmd_IconUpdate = 5,
  eLauncherCmd_KillProcess = 7,
  eLauncherCmd_SetLongName = 8,
};
// wParam of a progress report; never sent as a command.
const uint32_t kAssistantProgress = 6;
// The word the launcher writes at any later time to cancel the work.
const uint32_t kAssistantCancelWord = 9;
// Command words above this one are unknown.
const uint32_t kLastAssistantWord = 9;

// The assistant's error codes: 0 success, the rest what failed.
enum AssistantError : uint32_t {
  eAssistantError_None = 0,
  CntCreateDir = 1,
  ShortInstallationPath = 2,
  EmptyFullNameEx = 3,
  CntSetRights = 4,
  CntCreateUninstallRegPath = 5,
  eAssistantError_NoFreeSlot = 6,
  CntPutInstDirToReg = 7,
  CntDelInstDirFromReg = 8,
  CntFoundDir = 9,
  CntMakeSD = 10,
  CntOpenPipe = 11,
  CntReadPipe = 12,
  UnknownPipeCmd = 13,
  CntKillProcess = 14,
  eAssistantError_UpdateNotStarted = 15,
  eAssistantError_UpdateWaitFailed = 16,
  eAssistantError_UpdateExitCode = 17,
  // The update package is not signed by a trusted publisher or is not the
  // one the distributor named: it was not run, and is deleted.
  UntrustedUpdatePackage = 18,
};

// The assistant reports with SendNotifyMessageW to the launcher's window
// (core/messages.h): eWindowsMessage_LauncherAssistantInitResult with its
// process id and 0, or the system error and CntOpenPipe;
// eWindowsMessage_LauncherAssistantWorkResult with the command and its
// error, or kAssistantProgress and the percent done.

// "eLauncherCmd_Install" and likewise for the commands of the enum; null for
// any other value.
const wchar_t* LauncherCmdName(uint32_t command);
// "CntCreateDir" and likewise for the named codes (UntrustedUpdatePackage
// included); "Unknown" for the others
// (0 included: success has no name).
const wchar_t* AssistantErrorName(uint32_t error);

// "\\.\pipe\launcher_" and the file name of the assistant's executable (the
// part after the last backslash of its full path; empty when the path has no
// backslash after its second character).
std::wstring AssistantPipeName(const std::wstring& executablePath);

#pragma pack(push, 1)
// The data record that follows every command word but InstallKB's.
struct AssistantRecord {
  uint32_t command;
  wchar_t chInstallFolder[261];
  wchar_t chUserName[257];  // DOMAIN\user
  wchar_t chShortName[33];
  wchar_t chFullName[65];
  wchar_t chIconName[65];
  wchar_t chRegPath[261];
  wchar_t chHelpLink[261];
  wchar_t chUrlInfoAbout[261];
  wchar_t chUrlUpdateInfo[261];
  wchar_t chLnkDesctopIcon[261];  // the folder of the desktop shortcut
  wchar_t chLauncherName[65];
  wchar_t chTemp[517];  // the operand path of the command
  uint8_t bIconPrograms;
  uint8_t bIconProgramsFolder;
  uint8_t bIconStartMenu;
  uint8_t zero;
  uint32_t iconCount;  // icon entries following the record
};

// One shortcut to add or remove, after the record.
struct AssistantIconEntry {
  wchar_t Name[65];
  wchar_t Exec[261];
  uint8_t Action;  // kIconAdd or kIconDel
  uint8_t zero;
};
#pragma pack(pop)

const uint8_t kIconDel = 0;
const uint8_t kIconAdd = 1;

static_assert(sizeof(wchar_t) == 2, "texts on the pipe are UTF-16");
static_assert(sizeof(AssistantRecord) == 5148, "record size");
static_assert(offsetof(AssistantRecord, chInstallFolder) == 4, "record layout");
static_assert(offsetof(AssistantRecord, chUserName) == 526, "record layout");
static_assert(offsetof(AssistantRecord, chShortName) == 1040, "record layout");
static_assert(offsetof(AssistantRecord, chFullName) == 1106, "record layout");
static_assert(offsetof(AssistantRecord, chIconName) == 1236, "record layout");
static_assert(offsetof(AssistantRecord, chRegPath) == 1366, "record layout");
static_assert(offsetof(AssistantRecord, chHelpLink) == 1888, "record layout");
static_assert(offsetof(AssistantRecord, chUrlInfoAbout) == 2410, "record layout");
static_assert(offsetof(AssistantRecord, chUrlUpdateInfo) == 2932, "record layout");
static_assert(offsetof(AssistantRecord, chLnkDesctopIcon) == 3454, "record layout");
static_assert(offsetof(AssistantRecord, chLauncherName) == 3976, "record layout");
static_assert(offsetof(AssistantRecord, chTemp) == 4106, "record layout");
static_assert(offsetof(AssistantRecord, bIconPrograms) == 5140, "record layout");
static_assert(offsetof(AssistantRecord, bIconProgramsFolder) == 5141, "record layout");
static_assert(offsetof(AssistantRecord, bIconStartMenu) == 5142, "record layout");
static_assert(offsetof(AssistantRecord, iconCount) == 5144, "record layout");
static_assert(sizeof(AssistantIconEntry) == 654, "icon entry size");
static_assert(offsetof(AssistantIconEntry, Exec) == 130, "icon entry layout");
static_assert(offsetof(AssistantIconEntry, Action) == 652, "icon entry layout");

// Zero-fills field and copies value into it. A value that does not fit with
// its terminating zero is refused (false, the field stays zero): a cut path
// could name another folder.
template <size_t N>
bool SetField(wchar_t (&field)[N], const std::wstring& value) {
  ZeroMemory(field, sizeof field);
  if (value.size() >= N) return false;
  value.copy(field, value.size());
  return true;
}

// The text of a received field, up to its first zero or the array's end
// (a record from the pipe may lack the terminating zero).
template <size_t N>
std::wstring FieldText(const wchar_t (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length]) ++length;
  return std::wstring(field, length);
}

}  // namespace core
