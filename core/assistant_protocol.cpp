/*
 * Maps the protocol's command words and error codes to their names, and builds the pipe name from
 * the assistant's executable path.
 */
#include "core/assistant_protocol.h"

namespace core {

const wchar_t* LauncherCmdName(uint32_t command) {
  switch (command) {
    case eLauncherCmd_Install: return L"eLauncherCmd_Install";
    case eLauncherCmd_InstallKB: return L"eLauncherCmd_InstallKB";
    case eLauncherCmd_Uninstall: return L"eLauncherCmd_Uninstall";
    case eLauncherCmd_GetRights: return L"eLauncherCmd_GetRights";
    case eLauncherCmd_IconUpdate: return L"eLauncherCmd_IconUpdate";
    case eLauncherCmd_KillProcess: return L"eLauncherCmd_KillProcess";
    case eLauncherCmd_SetLongName: return L"eLauncherCmd_SetLongName";
    default: return nullptr;
  }
}

const wchar_t* AssistantErrorName(uint32_t error) {
  // The array is indexed by code. Slot 6 (eAssistantError_NoFreeSlot) reads Unknown, and codes 15
  // to 17 fall past its 15 entries to Unknown.
  static const wchar_t* const kNames[] = {
      L"Unknown",      L"CntCreateDir",   L"ShortInstallationPath",
      L"EmptyFullNameEx", L"CntSetRights", L"CntCreateUninstallRegPath",
      L"Unknown",      L"CntPutInstDirToReg", L"CntDelInstDirFromReg",
      L"CntFoundDir",  L"CntMakeSD",      L"CntOpenPipe",
      L"CntReadPipe",  L"UnknownPipeCmd", L"CntKillProcess"};
  // Code 18 is tested before the table, whose last slot is code 14.
  if (error == UntrustedUpdatePackage) return L"UntrustedUpdatePackage";
  return error < sizeof kNames / sizeof kNames[0] ? kNames[error] : L"Unknown";
}

std::wstring AssistantPipeName(const std::wstring& executablePath) {
  const size_t slash = executablePath.rfind(L'\\');
  // For L"C:\\tools\\assist.exe" the slash is at 8, giving launcher_assist.exe. For L"\\x.exe" the
  // slash is at 0, so only the prefix is returned.
  const bool named = slash != std::wstring::npos && slash >= 2;
  return L"\\\\.\\pipe\\launcher_" + (named ? executablePath.substr(slash + 1) : std::wstring());
}

}  // namespace core
